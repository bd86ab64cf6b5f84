#pragma once
// Texts from the gateway, the member and outside pages are shown as they stand. The toolkit's
// label and message boxes take their text as plain text and open no links, so no screen has to
// remember it; a control that must render markup says so by its name (the result grid's rich
// hints, the web browsers).

#include "uqzTerminate.h"

#include <QLabel>
#include <QPointer>

class QMessageBox;

// The label of every form and frame: plain text, no links to follow.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
    explicit TLabel(const QString& text, QWidget* parent = nullptr);
};

// Makes a label built elsewhere (a message box's own) show plain text and open no links.
void MakePlainText(QLabel* label);

// A modal message box with an OK button, its text plain; built, not shown.
QMessageBox* NewMessageBox(QWidget* parent, const QString& title, const QString& text);

// What a windowed run shows: message boxes over the main window (while it is visible), which a
// fatal stop hides, and a quit at the event loop's next turn.
class TWidgetPresenter final : public IPresenter {
public:
    QPointer<QWidget> MainWindow;

    void HideMainWindow() override;
    void ShowMessage(const QString& title, const QString& text) override;
    void RequestQuit(int Status) override;
};
