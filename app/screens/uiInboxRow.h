#pragma once
// A row of the Overview's inbox: the message's date, its title over a dotted leader, and a
// delete mark. Clicks become the list's focus and select events; the delete mark fires its
// own event, and a right click asks for help on the control under the mouse.

#include "uqzvFrame.h"

#include <QLabel>

// Event ids an inbox row fires beside the list's own focus and select.
namespace InboxEvent {
constexpr int Delete = 3;
constexpr int Help = 12;   // the frame's help keyword names the control
}

// A grey dotted line along the bottom of its area, leading the eye from a caption to its value.
class TDotLeader : public QWidget {
    Q_OBJECT
public:
    explicit TDotLeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TfmeInboxRow : public TVirtualFrame {
    Q_OBJECT
public:
    static constexpr int RowWidth = 392;
    static constexpr int RowHeight = 17;
    static constexpr int TitleLeft = 72;
    // Title colours: the selected row's and every other's.
    static constexpr quint32 TitleSelected = 0x000000;
    static constexpr quint32 TitlePlain = 0x634A32;

    explicit TfmeInboxRow(QWidget* parent = nullptr);

    QLabel* lblMessageDate;
    QLabel* lblMessageTitle;
    TDotLeader* lblDots;
    QLabel* bnDelete;

    void SetTitleColour(quint32 colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    void AskHelp(QWidget* control);
};
