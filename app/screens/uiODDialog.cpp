/*
 * Frames one screen in a skinned dialog with the team names in the title bar. The constructor
 * sizes the window and places the names, eventFilter places them again when the bar is resized,
 * and closeEvent hides the hosted screen first, then closes, then tells the opener.
 */
#include "uiODDialog.h"

#include "uiDiscovery.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QCloseEvent>
#include <QLabel>

TODDialog::TODDialog(QWidget* Owner, std::function<void(TODDialog*)> OnClose)
    : TZVKDialog(Owner), OnClose(std::move(OnClose))
{
    setWindowTitle(QStringLiteral("Odds Discovery"));
    lblCaption->setText(QStringLiteral("Odds Discovery"));
    lblTeams = new TLabel(pnlBar);
    lblTeams->setObjectName(QStringLiteral("lblTeams"));
    lblTeams->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = lblTeams->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    lblTeams->setPalette(pal);
    // Dragging and double-clicking the teams act as on the caption.
    lblTeams->setProperty("kestranoDragMode", lblCaption->property("kestranoDragMode"));
    BindPicture(lblTeams, true, dcMiniMode);
    pnlBar->installEventFilter(this);

    const int frameWidth = pnlLeft->width() + pnlRight->width();
    const int frameHeight = pnlTop->height() + pnlBar->height() + pnlStatus->height() + pnlBottom->height();
    // The window is the client area plus the skin's panels on each side: with side panels 4 wide,
    // 576 becomes 584.
    resize(ClientSize.width() + frameWidth, ClientSize.height() + frameHeight);
    ApplyMinConstraints();
    PlaceTeams();
    BringSkinToFront();
}

void TODDialog::ApplyMinConstraints()
{
    setMinimumSize(MiniMode() ? MiniSize : MinSize);
}

void TODDialog::PlaceTeams()
{
    const int left = imgCaptionRight->x() + imgCaptionRight->width() + 8;
    // The button's x is brought into the bar's coordinates, and the width stops at zero when the
    // caption and buttons leave no room.
    lblTeams->setGeometry(left, 0, std::max(0, bnMinimize->x() - pnlBar->x() - left - 8), pnlBar->height());
}

bool TODDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlBar && event->type() == QEvent::Resize)
        PlaceTeams();
    return TZVKDialog::eventFilter(watched, event);
}

void TODDialog::closeEvent(QCloseEvent* event)
{
    if (DiscoveryScreen) {
        try {
            DiscoveryScreen->HideFrame();
        } catch (const Exception&) {
            // The close goes ahead whether or not the server took the settings.
        }
    }
    TZVKDialog::closeEvent(event);
    // A refused close does not reach the opener.
    if (event->isAccepted() && OnClose)
        OnClose(this);
}
