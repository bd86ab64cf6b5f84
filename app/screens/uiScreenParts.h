#pragma once
// What the member screens build their controls from: flat panels, labels and pens in the
// screens' colours, and right-click help on the controls: a right mouse-up on a watched
// control (or on any part of it, such as a spin box's edit) asks for help on that control,
// when the screen allows it at that moment.

#include "uqzPanel.h"

#include <QDoubleSpinBox>
#include <QObject>
#include <QPen>
#include <QString>

#include <functional>

class QLabel;
class QSpinBox;
class QWidget;

// A borderless panel of Colour, aligned; Role (when given) is its colour role.
TBufferPanel* ScreenPanel(QWidget* parent, TAlign align, int width, int height, TColour colour, int role = crNone);
// A label at (X, Y) sized to its caption.
QLabel* ScreenLabel(QWidget* parent, const QString& caption, int x, int y, bool bold = false);
// A plain-text label named Name, with its help keyword (none when Help is empty).
QLabel* NamedLabel(QWidget* parent, const QString& name, const QString& text, const QString& help);
QPen ScreenPen(TColour colour, int width, Qt::PenStyle style = Qt::SolidLine);

// The records per page a records edit holds, brought into the range the server takes (1 to
// 999); the edit then shows that value too.
int RecordsPerPageIn(QSpinBox* edit);

// An odds edit ("0.##", up to 1000): two decimals at most, shown without trailing zeros, "." as
// the separator.
class TOddsEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TOddsEdit(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

class THelpWatch : public QObject {
    Q_OBJECT
public:
    using THelp = std::function<void(QObject* control)>;
    using TAllow = std::function<bool()>;

    THelpWatch(QObject* parent, THelp help);

    // Gives Control its help keyword (unless Keyword is null) and watches it; with Parts also
    // its inner widgets (a spin box's edit), which then ask for Control. Children that take no
    // mouse pass the click on to their parent anyway. Allow (when set) decides at the time of
    // the click.
    void Watch(QWidget* control, const QString& keyword, TAllow allow = {}, bool parts = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THelp help_;
};
