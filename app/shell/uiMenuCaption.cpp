/*
 * Builds a clickable caption row and turns raw mouse events into group bar events. The panel fills
 * the frame and takes the mouse, so the frame watches it through an event filter and fires Click
 * or RightClick from there. A left click spans two events, with pressed_ carrying the state
 * between them.
 */
#include "uiMenuCaption.h"

#include "uqzPanel.h"
#include "uqzPlainText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

TMenuCaption::TMenuCaption(QWidget* parent) : TGroupBarFrame(parent)
{
    resize(width(), RowHeight);
    pnlCaption = new TBufferPanel(this);
    pnlCaption->setBackgroundRole(QPalette::Window);   // its own colour, not the list's
    pnlCaption->SetBorderOuter(fsNone);
    pnlCaption->SetColor(0xC1A283);
    SetColourRole(pnlCaption, crPrimary);
    pnlCaption->setCursor(Qt::PointingHandCursor);
    SetAlign(pnlCaption, alClient);
    lblCaption = new TLabel(pnlCaption);
    lblCaption->setAlignment(Qt::AlignCenter);
    // Lets clicks on the text fall through to the panel; the label covers it, and the filter
    // watches only the panel.
    lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = lblCaption->font();
    font.setBold(true);
    lblCaption->setFont(font);
    SetAlign(lblCaption, alClient);
    pnlCaption->installEventFilter(this);
}

void TMenuCaption::SetCaption(const QString& Text)
{
    lblCaption->setText(Text);
}

bool TMenuCaption::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == pnlCaption && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        const auto* me = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                pressed_ = true;
                // Returning true ends the event here, so the panel's own handlers don't see the
                // left press.
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (me->button() == Qt::LeftButton) {
                // A click: pressed and let go on the caption. A press dragged off it folds nothing.
                const bool click = pressed_ && pnlCaption->rect().contains(me->position().toPoint());
                pressed_ = false;
                // pressed_ is already cleared, so code run by the event finds no press pending.
                if (click)
                    FireEvent(GroupBarEvent::Click);
                return true;
            }
            if (me->button() == Qt::RightButton) {
                FireEvent(GroupBarEvent::RightClick);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TGroupBarFrame::eventFilter(watched, event);
}
