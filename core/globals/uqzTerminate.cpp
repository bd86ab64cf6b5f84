/*
 * Routes messages and fatal stops to the installed presenter, or to a standard error fallback when
 * none is set. While a TMessageHold lives on a thread, both are queued in its THeldMessages
 * instead, and Replay later sends them through the same two functions. Terminating is shared
 * between threads: the first stop that is not held sets it, and ExitStatus then overrides the
 * loop's result.
 */
#include "uqzTerminate.h"

#include "uqzGlobals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

namespace {
class TConsolePresenter final : public IPresenter {
public:
    void HideMainWindow() override {}
    void ShowMessage(const QString& title, const QString& text) override
    {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    }
    void RequestQuit(int Status) override { PostQuit(Status); }
};

TConsolePresenter consolePresenter;
IPresenter* installed = nullptr;
thread_local THeldMessages* held = nullptr;
}

void SetPresenter(IPresenter* presenter)
{
    installed = presenter;
}

IPresenter& Presenter()
{
    return installed ? *installed : consolePresenter;
}

QString ApplicationTitle()
{
    return ProductName;
}

void ShowMessage(const QString& text)
{
    if (held) {
        held->items_.push_back({false, text});
        return;
    }
    Presenter().ShowMessage(ApplicationTitle(), text);
}

void TerminateWithMessage(const QString& message)
{
    // Held stops set nothing yet: the window's thread reads Terminating as it builds.
    if (held) {
        held->items_.push_back({true, message});
        return;
    }
    bool expected = false;
    // One caller gets through; a second stop, even one raised while the message box below is open,
    // returns here.
    if (!Terminating.compare_exchange_strong(expected, true))
        return;
    IPresenter& p = Presenter();
    p.HideMainWindow();
    if (!message.isEmpty())
        p.ShowMessage(ApplicationTitle(), message);
    p.RequestQuit(FatalExitStatus);
}

void THeldMessages::Replay()
{
    std::vector<TItem> items;
    // Emptied before the loop, because under an active hold the calls below can append to items_
    // again and invalidate the iteration.
    items.swap(items_);
    for (const TItem& item : items) {
        if (item.stop)
            TerminateWithMessage(item.text);
        else
            ShowMessage(item.text);
    }
}

TMessageHold::TMessageHold(THeldMessages& Held) : outer_(held)
{
    held = &Held;
}

TMessageHold::~TMessageHold()
{
    // Nested holds must end in reverse order of creation, or held would point at the wrong list.
    held = outer_;
}

int ExitStatus(int LoopResult)
{
    return Terminating.load() ? FatalExitStatus : LoopResult;
}

void PostQuit(int Status)
{
    // Queued, so that a quit requested before the event loop runs is kept until it does; without
    // an application object nothing happens.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [Status] { QCoreApplication::exit(Status); }, Qt::QueuedConnection);
}

void ResetTerminatingForTests()
{
    Terminating = false;
}
