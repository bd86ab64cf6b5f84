// The program entry: process-wide formats and timings, then the form tools and the main form,
// whose client frame connects to the gateway; then the event loop.

#include "uFormTools.h"
#include "uiMain.h"
#include "uqzEnvironment.h"
#include "uqzForm.h"
#include "uqzGlobals.h"
#include "uqzTerminate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QToolTip>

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

// Hints stay up for 10 seconds.
class THintTimings : public QObject {
public:
    static constexpr int HidePause = 10000;
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->toolTip().isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), w->toolTip(), w, QRect(), HidePause);
        return true;
    }
};

// What a fatal stop shows: real message boxes, the main window hidden, the loop ended.
class TWidgetPresenter final : public IPresenter {
public:
    QPointer<QWidget> MainWindow;

    void HideMainWindow() override
    {
        if (MainWindow)
            MainWindow->hide();
    }
    void ShowMessage(const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, MainWindow && MainWindow->isVisible() ? MainWindow.data() : nullptr);
        box.exec();
    }
    void RequestQuit() override { QuitAfterFatalStop(); }
};

int ScreenDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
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
    THintTimings hints;
    app.installEventFilter(&hints);

    BuildKind = 2;
    QApplication::setApplicationName(ProductName);
    QApplication::setApplicationDisplayName(ProductName);

    TWidgetPresenter presenter;
    SetPresenter(&presenter);
    TEnvironment::SetColourDepthHook(&ScreenDepth);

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
