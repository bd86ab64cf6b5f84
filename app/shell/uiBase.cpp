#include "uiBase.h"

#include "uFormTools.h"
#include "uZVKCodes.h"
#include "uiCustomer.h"
#include "uiEntry.h"
#include "uiMember.h"
#include "uqzStateButton.h"

#include <QPointer>

#include <exception>
#include <utility>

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

namespace {
// The events that switch areas, by where they lead with the command that follows: two events
// of one kind ask for the same.
int SwitchKind(int Code)
{
    switch (Code) {
    case TOwnerCode::Logout:
    case TOwnerCode::SessionEjected:
        return 1;
    case TOwnerCode::NoServerLeft:
        return 2;
    case TOwnerCode::LoggedIn:
    case TOwnerCode::Joined:
        return 3;
    default:
        return 0;
    }
}
}  // namespace

void TfmeClientBase::HandleEvent(QObject* Sender, int Code)
{
    // A switch sends the closing and opening requests of the areas it hides and shows. When
    // the server has ended the session, each of them comes back here as 125 in the middle of
    // that switch; taken there, it would hide the area being hidden once more, whose closing
    // request is refused once more, without end. So a switching event that comes during a
    // switch waits for it to be done, and is dropped when it asks for what was just done.
    if (switching_ && SwitchKind(Code)) {
        deferred_ = Code;
        deferredSender_ = Sender;
        return;
    }
    // Also when the switch raised (an opening the server refused): the event that came
    // during it still leads where it asks.
    std::exception_ptr failure;
    try {
        Dispatch(Sender, Code);
    } catch (...) {
        failure = std::current_exception();
    }
    const int deferred = std::exchange(deferred_, 0);
    if (deferred && SwitchKind(deferred) != SwitchKind(Code))
        HandleEvent(deferredSender_, deferred);
    if (failure)
        std::rethrow_exception(failure);
}

void TfmeClientBase::Dispatch(QObject* Sender, int Code)
{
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
    case TOwnerCode::LoggedIn:
    case TOwnerCode::Joined: {
        deferred_ = 0;
        switching_ = true;
        const struct TSwitchDone {
            bool& switching;
            ~TSwitchDone() { switching = false; }
        } done{switching_};
        SetArea(SwitchKind(Code) == SwitchKind(TOwnerCode::LoggedIn) ? static_cast<TBaseArea*>(MemberArea)
                                                                    : static_cast<TBaseArea*>(EntryArea));
        break;
    }
    default:
        break;
    }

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
