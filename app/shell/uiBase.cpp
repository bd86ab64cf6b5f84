/*
 * Builds the three areas on one shared event handler and turns their events into area switches,
 * commands and calls to the main form. An event is handled in two passes: the first passes it up
 * or switches the area, the second sends a command to whichever area is current after that.
 */
#include "uiBase.h"

#include "uFormTools.h"
#include "uZVKCodes.h"
#include "uiCustomer.h"
#include "uiEntry.h"
#include "uiMember.h"
#include "uqzStateButton.h"

#include <QPointer>

TfmeClientBase::TfmeClientBase(QObject* AOwner, QWidget* Parent) : TfmeBase(AOwner, Parent, alClient)
{
    if (FormTools)
        for (TStateButton* b : {bnCloseHelp, bnBrowserPrior, bnBrowserNext})
            b->SetHoverNet(FormTools->HoverNet);
    CreateAreas();
    SetArea(EntryArea);
}

TfmeClientBase::~TfmeClientBase()
{
    // The member area's screens may still reach the entry area's session while they go.
    delete CustomerArea;
    delete MemberArea;
    delete EntryArea;
}

void TfmeClientBase::CreateAreas()
{
    const TOwnerEvent event = [this](QObject* Sender, int Code) { HandleEvent(Sender, Code); };
    EntryArea = new TfmeEntry(this, pnlArea, alClient, event);
    MemberArea = new TfmeMember(this, pnlArea, alClient, event);
    CustomerArea = new TfmeCustomer(this, pnlArea, alClient, event);
}

void TfmeClientBase::HandleEvent(QObject* Sender, int Code)
{
    // Told before the switch below shows the member area. MemberArea is still null while the entry
    // area's constructor runs, and that constructor already opens the session, which can fire
    // events.
    if (Code == TOwnerCode::Joined && MemberArea)
        MemberArea->SetNewMember(true);

    switch (Code) {
    case TOwnerCode::Help:
        HelpHandler(Sender, Qt::RightButton, Qt::NoModifier, 0, 0);
        break;
    case TOwnerCode::StatusMessage:
    case TOwnerCode::MiniMode:
    case TOwnerCode::HideLogout:
    case TOwnerCode::ShowLogout:
        Fire(OnOwnerEvent, Sender, Code);
        break;
    case TOwnerCode::Logout:
    case TOwnerCode::NoServerLeft:
    case TOwnerCode::SessionEjected:
        SetArea(EntryArea);
        break;
    case TOwnerCode::LoggedIn:
    case TOwnerCode::Joined:
        SetArea(MemberArea);
        break;
    default:
        break;
    }

    // Read after the switch, so a logout raised in the member area reaches the entry area, which
    // ends the session.
    TBaseArea* current = CurrentArea();
    if (!current)
        return;
    switch (Code) {
    case TOwnerCode::Logout:
    case TOwnerCode::SessionEjected:
        current->Command(TCommandCode::Logout);
        break;
    case TOwnerCode::Activated:
        current->Command(TCommandCode::Activated);
        break;
    case TOwnerCode::NoServerLeft:
        current->Command(TCommandCode::NoServerLeft);
        break;
    default:
        break;
    }
}
