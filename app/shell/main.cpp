// The program entry: process-wide formats and timings, then the form tools and the main form,
// whose client frame connects to the gateway; then the event loop. The session's hello and
// login go out before the form is built, so that their round trips overlap the building; what
// they meet comes out where the entry area connects.

#include "uFormTools.h"
#include "uHTMLHint.h"
#include "uProxy.h"
#include "uqzClientGate.h"
#include "uiMain.h"
#include "uqzEnvironment.h"
#include "uqzForm.h"
#include "uqzGlobals.h"
#include "uqzPlainText.h"
#include "uqzTerminate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QScreen>

#include <chrono>
#include <clocale>
#include <cstdlib>

namespace {

// The application whose event loop drops every exception that reaches it, without a word:
// whatever had to be told was told before the exception was raised.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            return false;
        }
    }
};

// Read once on the window's thread: the session's hello asks for it on a thread of its own.
int screenDepth = 0;

int ScreenDepth()
{
    return screenDepth;
}

}  // namespace

int main(int argc, char** argv)
{
    // Seeded from the clock, as every run's random texts must differ.
    std::srand(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));

    // Numbers are written with '.' whatever the desktop's language; dates travel as dd-mm-yyyy
    // through the client's own formatting.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    PreferX11Platform(argc, argv);
    TApplication app(argc, argv);
    SetApplicationHintTimings(ClientHintTimings);

    BuildKind = 2;
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationDisplayName(ProductName);

    TWidgetPresenter presenter;
    SetPresenter(&presenter);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        screenDepth = screen->depth();
    TEnvironment::SetColourDepthHook(&ScreenDepth);
    TProxy::ConnectEarly();
    // However the program ends from here on, it does not wait for an opening nobody will read.
    const struct TAbandonEarlyAtEnd {
        ~TAbandonEarlyAtEnd() { ClientGate().AbandonEarly(); }
    } abandonEarlyAtEnd;

    TFormTools tools;
    auto* form = new TfrmMain;
    presenter.MainWindow = form;

    // A fatal stop while the form was built, or a client frame that could not connect: the
    // form goes, and the program ends without a loop, as failed.
    if (Terminating.load() || !form->ClientFrame) {
        delete form;
        SetPresenter(nullptr);
        return FatalExitStatus;
    }
    form->show();
    const int result = app.exec();
    delete form;
    SetPresenter(nullptr);
    return ExitStatus(result);
}
