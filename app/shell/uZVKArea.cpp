/*
 * Runs the life of an area: showing opens its server screen before the two timers start, and
 * hiding stops them before that screen is closed. Both ticks follow one pattern: compare the tick
 * count with the stamp of the last run, stamp anew, switch their own timer off, do the work, and
 * switch it on again if the area still exists and is visible. The keep-alive tick runs the
 * concrete area's Refresh, the other sends the current screen its refresh command.
 */
#include "uZVKArea.h"

#include "uqzSettings.h"
#include "uqzWidgets.h"

#include <QPointer>
#include <QScopeGuard>

#include <cstdlib>

namespace {
// |now - stamp| on the 32-bit tick count, the difference taken as signed so that a wrap of
// the counter reads as a short span.
qint64 ElapsedSince(quint32 stamp)
{
    // A stamp of 0xFFFFFFF0 and a count of 0x10 give 32.
    return std::llabs(qint64(qint32(TickCount() - stamp)));
}

}  // namespace

TZVKArea::TZVKArea(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent)
    : TBaseArea(AOwner, Parent, Align), OwnerEvent(std::move(OwnerEvent))
{
    Master = std::make_unique<TZVKMaster>([this](TProxy*, int Code) { AreaEvent(this, Code); });

    timerKeepAlive = new TEventTimer(this);
    timerKeepAlive->SetInterval(TAreaTiming::KeepAlivePeriod);
    timerKeepAlive->SetResolution(TAreaTiming::Resolution);
    timerKeepAlive->OnTimer = [this](TEventTimer*) { KeepAliveTimer(); };
    timerRefresh = new TEventTimer(this);
    timerRefresh->SetInterval(RefreshInterval);
    timerRefresh->SetResolution(TAreaTiming::Resolution);
    timerRefresh->OnTimer = [this](TEventTimer*) { RefreshTimer(); };

    setVisible(false);
    ThemeControls();
}

TZVKArea::~TZVKArea()
{
    Master.reset();
}

void TZVKArea::ShowFrame()
{
    TBaseArea::ShowFrame();
    if (Request && ClientSettings().IsServerUp(TServer::Primary))
        RunRequest([&] { TProxy::OpenOrAbort(*Request); });
    try {
        timerKeepAlive->SetEnabled(true);
        timerRefresh->SetEnabled(true);
    } catch (...) {
        // The area works without its timers.
    }
    setVisible(true);
}

void TZVKArea::HideFrame()
{
    timerKeepAlive->SetEnabled(false);
    timerRefresh->SetEnabled(false);
    setVisible(false);
    if (Request && ClientSettings().IsServerUp(TServer::Primary))
        RunRequest([&] { TProxy::CloseOrAbort(*Request); });
    TBaseArea::HideFrame();
}

void TZVKArea::AfterScreenChange()
{
    TBaseArea::AfterScreenChange();
    if (auto* screen = qobject_cast<TZVKScreen*>(CurrentScreen())) {
        QString title;
        screen->GetTitle(title);
        SetTitle(title);
    }
}

void TZVKArea::ShowMessageForCode(int Code)
{
    ::ShowMessageForCode(*Master, this, OwnerEvent, Code);
}

void TZVKArea::LockFrame(bool Lock)
{
    if (Lock)
        BeginUpdate();
    else
        EndUpdate();
}

void TZVKArea::KeepAliveTimer()
{
    // A tick 60000 ms after the last run passes, one 30000 ms after it is dropped; the stamp is
    // taken before the work, so the gap counts from start to start.
    if (ElapsedSince(KeepAliveStamp) < TAreaTiming::KeepAliveGap)
        return;
    KeepAliveStamp = TickCount();
    timerKeepAlive->SetEnabled(false);
    InKeepAlive = true;
    QPointer<TZVKArea> self(this);
    // Also when Refresh raises; a run that hid or destroyed the area leaves its timer off.
    const auto end = qScopeGuard([&] {
        if (!self)
            return;
        InKeepAlive = false;
        if (VisibleFlag(this))
            timerKeepAlive->SetEnabled(true);
    });
    RunRequest([&] { Refresh(); });
}

void TZVKArea::RefreshTimer()
{
    TBaseScreen* current = CurrentScreen();
    if (!current)
        return;
    // For a RefreshInterval of 10000 the bar is 9000 ms. A tick without a screen has returned
    // above unstamped, so it costs the next one no wait.
    if (ElapsedSince(RefreshStamp) < TAreaTiming::RefreshShare * RefreshInterval)
        return;
    RefreshStamp = TickCount();
    timerRefresh->SetEnabled(false);
    // The command may destroy the screen or the area, hence the guarded pointers. A screen of
    // another class gets the command without the flag.
    QPointer<TZVKScreen> screen(qobject_cast<TZVKScreen*>(current));
    if (screen)
        screen->InRefresh = true;
    QPointer<TZVKArea> self(this);
    const auto end = qScopeGuard([&] {
        if (screen)
            screen->InRefresh = false;
        if (self && VisibleFlag(this))
            timerRefresh->SetEnabled(true);
    });
    current->Command(TCommandCode::Refresh);
}
