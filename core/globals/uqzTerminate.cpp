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
    void RequestQuit() override { QuitAfterFatalStop(); }
};

TConsolePresenter consolePresenter;
IPresenter* installed = nullptr;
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
    Presenter().ShowMessage(ApplicationTitle(), text);
}

void TerminateWithMessage(const QString& message)
{
    bool expected = false;
    if (!Terminating.compare_exchange_strong(expected, true))
        return;
    IPresenter& p = Presenter();
    p.HideMainWindow();
    if (!message.isEmpty())
        p.ShowMessage(ApplicationTitle(), message);
    p.RequestQuit();
}

int ExitStatus(int LoopResult)
{
    return Terminating.load() ? FatalExitStatus : LoopResult;
}

void QuitAfterFatalStop()
{
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(FatalExitStatus); }, Qt::QueuedConnection);
}

void ResetTerminatingForTests()
{
    Terminating = false;
}
