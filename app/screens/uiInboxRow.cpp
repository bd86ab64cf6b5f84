/*
 * Builds an inbox row from a date, an underlined title, a dotted leader and a delete mark, and
 * turns clicks on them into row events. The row filters its children's mouse events: a left click
 * focuses and selects the row, or fires Delete on the mark, and a right click asks for help. Help
 * travels in the row's own help keyword, which is rewritten before each Help event. The layout is
 * worked out at construction and again on every resize.
 */
#include "uiInboxRow.h"

#include "uqzArea.h"
#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzPlainText.h"
#include "uqzWidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

TDotLeader::TDotLeader(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

// The dots sit four pixels above the bottom edge and three apart, clear of both ends: a width of
// 10 gives x = 1, 4 and 7.
void TDotLeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(0x99, 0x99, 0x99));
    const int y = height() - 4;
    for (int x = 1; x < width() - 1; x += 3)
        p.drawPoint(x, y);
}

namespace {
QLabel* RowLabel(QWidget* parent, const QString& keyword)
{
    auto* l = new TLabel(parent);
    SetHelpKeyword(static_cast<QObject*>(l), keyword);
    l->setContextMenuPolicy(Qt::PreventContextMenu);
    return l;
}
}  // namespace

TfmeInboxRow::TfmeInboxRow(QWidget* parent) : TVirtualFrame(parent)
{
    resize(RowWidth, RowHeight);
    SetColourRole(this, crSecondary);
    SetControlColour(this, SchemeColour(crSecondary));
    SetHelpKeyword(static_cast<QObject*>(this), QStringLiteral("Inbox Message"));
    setContextMenuPolicy(Qt::PreventContextMenu);

    lblDots = new TDotLeader(this);
    SetHelpKeyword(static_cast<QObject*>(lblDots), QStringLiteral("Inbox Message"));
    lblMessageDate = RowLabel(this, QStringLiteral("Message Date"));
    lblMessageTitle = RowLabel(this, QStringLiteral("Message Title"));
    QFont underlined = lblMessageTitle->font();
    underlined.setUnderline(true);
    lblMessageTitle->setFont(underlined);
    lblMessageTitle->setCursor(Qt::PointingHandCursor);
    SetTitleColour(TitlePlain);
    bnDelete = RowLabel(this, QStringLiteral("Message Delete"));
    bnDelete->setText(QStringLiteral("X"));
    QFont bold = underlined;
    bold.setBold(true);
    bnDelete->setFont(bold);
    bnDelete->setCursor(Qt::PointingHandCursor);
    bnDelete->setToolTip(QStringLiteral("Delete this message"));
    for (QWidget* w : {static_cast<QWidget*>(lblMessageDate), static_cast<QWidget*>(lblMessageTitle),
                       static_cast<QWidget*>(lblDots), static_cast<QWidget*>(bnDelete)})
        w->installEventFilter(this);
    Arrange();
}

void TfmeInboxRow::SetTitleColour(quint32 colour)
{
    QPalette palette = lblMessageTitle->palette();
    palette.setColor(QPalette::WindowText, ToQColor(colour));
    lblMessageTitle->setPalette(palette);
}

// At width 392 with a delete mark 14 wide, the mark starts at 378 and the title may take 378 - 72
// - 4 = 302. A title of 150 ends at 222 and the leader fills 224 to 376; a title cut to 302 leaves
// the leader no width.
void TfmeInboxRow::Arrange()
{
    const int h = height();
    const int deleteWidth = bnDelete->sizeHint().width() + 4;
    bnDelete->setGeometry(width() - deleteWidth, 0, deleteWidth, h);
    bnDelete->setAlignment(Qt::AlignCenter);
    lblMessageDate->setGeometry(2, 0, TitleLeft - 4, h);
    const int titleWidth = std::min(lblMessageTitle->sizeHint().width(), std::max(0, bnDelete->x() - TitleLeft - 4));
    lblMessageTitle->setGeometry(TitleLeft, 0, titleWidth, h);
    // The leader runs from the title to the delete mark, under both.
    lblDots->setGeometry(TitleLeft + titleWidth + 2, 0, std::max(0, bnDelete->x() - TitleLeft - titleWidth - 4), h);
}

void TfmeInboxRow::resizeEvent(QResizeEvent* event)
{
    TVirtualFrame::resizeEvent(event);
    Arrange();
}

void TfmeInboxRow::AskHelp(QWidget* control)
{
    // FireEvent is given only an id, so the control's keyword must be on the row before the event
    // goes out.
    SetHelpKeyword(static_cast<QObject*>(this), HelpKeyword(static_cast<const QObject*>(control)));
    FireEvent(InboxEvent::Help);
}

bool TfmeInboxRow::eventFilter(QObject* watched, QEvent* event)
{
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || control->parentWidget() != this)
        return TVirtualFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Dragging off the control before letting go cancels the click.
        if (!control->rect().contains(me->position().toPoint()))
            return true;
        if (me->button() == Qt::RightButton) {
            AskHelp(control);
        } else if (me->button() == Qt::LeftButton) {
            if (control == bnDelete) {
                FireEvent(InboxEvent::Delete);
            } else {
                // The row may be destroyed while FocusItem runs; the guard keeps SelectItem from
                // being called on a deleted object.
                QPointer<TfmeInboxRow> self(this);
                FocusItem();
                if (self)
                    SelectItem();
            }
        }
        return true;
    }
    default:
        return TVirtualFrame::eventFilter(watched, event);
    }
}

void TfmeInboxRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // AskHelp may have left a child's keyword on the row, so a click on the bare row puts its
        // own back.
        SetHelpKeyword(static_cast<QObject*>(this), QStringLiteral("Inbox Message"));
        FireEvent(InboxEvent::Help);
    }
    event->accept();
}
