/*
 * Builds a menu row out of one coloured panel with a centred bold label, and uses an event filter
 * on that panel to turn mouse events into the row's Click and RightClick.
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
    // The label fills the panel, so without this it would take the mouse events and the filter on
    // the panel would not see them.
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
    if (watched == pnlCaption) {
        // A left click counts on the press, a right click on the release. Returning true keeps the
        // event from the panel's own handling.
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            FireEvent(GroupBarEvent::Click);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            FireEvent(GroupBarEvent::RightClick);
            return true;
        }
    }
    return TGroupBarFrame::eventFilter(watched, event);
}
