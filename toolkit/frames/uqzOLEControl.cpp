#include "uqzOLEControl.h"

#include "uqzGlobals.h"
#include "uqzTerminate.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibrary>
#include <QList>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <utility>

#include <unistd.h>

// QtWebEngine, on a platform that offers OpenGL, reads the format of the application's shared
// OpenGL context, which Qt makes while the application starts when asked to (an OpenGL start
// before the first paint). The engine here draws in software and uses no context; loaded later,
// it finds a context object (never created, so costing nothing) put in place by the call Qt's
// own start makes (exported by QtGui, though not in its public headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool IsBlankPage(const QUrl& Url)
{
    return Url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0 &&
           Url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
}

}  // namespace

bool IsWebUrl(const QUrl& Url)
{
    const QString scheme = Url.scheme();
    return Url.isValid() && !Url.host().isEmpty() &&
           (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
            scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
}

bool IsWebPage(const QUrl& Url)
{
    return IsBlankPage(Url) || IsWebUrl(Url);
}

// ---- the interface ----

TEmbeddedWB::TEmbeddedWB(QWidget* parent) : QWidget(parent)
{
    WatchInput(this);
}

void TEmbeddedWB::WatchInput(QWidget* Target)
{
    Target->installEventFilter(this);
    for (QWidget* w : Target->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool TEmbeddedWB::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (OnWheel) {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            const std::function<void(int)> handler = OnWheel;
            handler(delta.y() != 0 ? delta.y() : delta.x());
        }
        return true;
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::MiddleButton)
            clickAt_ = SteadyMs();
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            clickAt_ = SteadyMs();
        return false;
    }
    case QEvent::ChildAdded:
        // The page's widgets appear only once the page exists.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool TEmbeddedWB::TakeClick()
{
    if (clickAt_ < 0 || SteadyMs() - clickAt_ > ClickWindowMs)
        return false;
    clickAt_ = -1;
    return true;
}

bool TEmbeddedWB::AllowNavigation(const QUrl& Url, bool ByClick)
{
    bool allowed = true;
    if (OnBeforeNavigate) {
        const std::function<bool(const QUrl&)> handler = OnBeforeNavigate;
        allowed = handler(Url);
    }
    if (!allowed && ByClick && OnClickCancelled) {
        const std::function<void(const QUrl&)> handler = OnClickCancelled;
        handler(Url);
    }
    return allowed;
}

void TEmbeddedWB::NewWindow(const QUrl& Url, bool ByClick)
{
    if (OnNewWindow) {
        const std::function<void()> handler = OnNewWindow;
        handler();
    }
    // A window with no address of its own has nothing to show here.
    if (!ByClick || Url.isEmpty() || IsBlankPage(Url))
        return;
    if (AllowNavigation(Url, true))
        Navigate(Url);
}

// ---- the engine's module ----

// Loads the engine once the application's first window has painted, then makes the pages of
// the browsers that wait for it, one in each turn of the event loop.
class TWebEngineLoader : public QObject {
public:
    enum TState { Waiting, Loading, Loaded, Failed };

    static TWebEngineLoader& Instance()
    {
        static TWebEngineLoader* loader = new TWebEngineLoader;   // lives as long as the program
        return *loader;
    }

    TState State() const { return state_; }

    void Enlist(TWebBrowser* Browser)
    {
        switch (state_) {
        case Loaded:
            Browser->CreateView(create_);
            break;
        case Failed:
            break;
        case Waiting:
            waiting_.append(Browser);
            WatchFirstPaint();
            break;
        case Loading:
            waiting_.append(Browser);
            break;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watching_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->isVisible()) {
            watching_ = false;
            qApp->removeEventFilter(this);
            // After this paint has reached the screen: the window system has it once sync
            // returns, where the drawing could otherwise still wait in the connection's buffer
            // while the module loads.
            QTimer::singleShot(0, this, [this] {
                // A program that is stopping shows no page: the message of a fatal stop is
                // no window to load the engine for.
                if (Terminating.load()) {
                    WatchFirstPaint();
                    return;
                }
                QGuiApplication::sync();
                Load();
            });
        }
        return false;
    }

private:
    void WatchFirstPaint()
    {
        if (watching_ || !qApp)
            return;
        watching_ = true;
        qApp->installEventFilter(this);
    }

    void Load()
    {
        state_ = Loading;
        // The run goes on without its pages, and whoever started it is told why.
        const QString refusal = TWebBrowser::EngineRefusal(
            ::geteuid() == 0, qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
            qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"), QCoreApplication::arguments());
        if (!refusal.isEmpty()) {
            qWarning("%s", qUtf8Printable(refusal));
            Fail();
            ShowMessage(refusal);
            return;
        }
        ShareGLContext();
        QLibrary module(TWebBrowser::ModulePath());
        create_ = reinterpret_cast<TCreateWebView>(module.resolve(KESTRANO_WEBVIEW_ENTRY));
        if (!create_) {
            qWarning("The web engine could not be loaded: %s", qPrintable(module.errorString()));
            Fail();
            return;
        }
        state_ = Loaded;   // the module stays loaded for the life of the program
        CreateNext();
    }

    void Fail()
    {
        state_ = Failed;
        const QList<QPointer<TWebBrowser>> waiting = std::exchange(waiting_, {});
        for (const QPointer<TWebBrowser>& browser : waiting)
            if (browser)
                browser->EngineFailed();
    }

    void CreateNext()
    {
        while (!waiting_.isEmpty()) {
            const QPointer<TWebBrowser> browser = waiting_.takeFirst();
            if (browser) {
                browser->CreateView(create_);
                break;
            }
        }
        if (!waiting_.isEmpty())
            QTimer::singleShot(0, this, [this] { CreateNext(); });
    }

    static void ShareGLContext()
    {
        if (!QOpenGLContext::globalShareContext())
            qt_gl_set_global_share_context(new QOpenGLContext(qApp));
    }

    TState state_ = Waiting;
    bool watching_ = false;
    TCreateWebView create_ = nullptr;
    QList<QPointer<TWebBrowser>> waiting_;
};

// ---- QtWebEngine ----

namespace {
// The element that scrolls the page: the root element in standards mode, the body in quirks.
const char* const ScrollElement = "(document.scrollingElement || document.body)";
}

TWebBrowser::TWebBrowser(QWidget* parent) : TEmbeddedWB(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TWebEngineLoader::Instance().Enlist(this);
}

TWebBrowser::~TWebBrowser()
{
    OnDocumentComplete = nullptr;
    OnNavigateError = nullptr;
    OnBeforeNavigate = nullptr;
    OnClickCancelled = nullptr;
    OnNewWindow = nullptr;
    OnContextMenu = nullptr;
    OnWheel = nullptr;
    view_.reset();
}

namespace {
QString& ModulePathSetting()
{
    static QString path;
    return path;
}
}

QString TWebBrowser::ModulePath()
{
    // Only ever the client's own module: code is never looked for anywhere else.
    if (!ModulePathSetting().isEmpty())
        return ModulePathSetting();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(KESTRANO_WEB_MODULE_NAME));
}

void TWebBrowser::SetModulePath(const QString& Path)
{
    ModulePathSetting() = Path;
}

bool TWebBrowser::EngineAvailable()
{
    return TWebEngineLoader::Instance().State() == TWebEngineLoader::Loaded;
}

QString TWebBrowser::EngineRefusal(bool Root, bool SandboxOff, const QString& EngineFlags, const QStringList& Arguments)
{
    const QString noSandbox = QStringLiteral("--no-sandbox");
    if (!Root || SandboxOff || EngineFlags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(noSandbox) ||
        Arguments.contains(noSandbox))
        return QString();
    return ProductName + QStringLiteral(" is running as root, where its web engine does not start: the news, help, "
                                        "advert and prize pages cannot be shown. Start ") +
           ProductName + QStringLiteral(" as a normal user to see them.");
}

void TWebBrowser::CreateView(TCreateWebView Create)
{
    view_.reset(Create(this, this));
    QWidget* widget = view_->Widget();
    layout()->addWidget(widget);
    WatchInput(widget);
    widget->show();
    if (!pending_.isEmpty())
        view_->Load(std::exchange(pending_, QUrl()));
    Q_EMIT ViewCreated();
}

void TWebBrowser::EngineFailed()
{
    // Without an engine every page fails to load, the one that waited included.
    if (!pending_.isEmpty())
        Navigate(std::exchange(pending_, QUrl()));
}

QWidget* TWebBrowser::View() const
{
    return view_ ? view_->Widget() : nullptr;
}

void TWebBrowser::Navigate(const QUrl& Url)
{
    if (view_) {
        view_->Load(Url);
    } else if (TWebEngineLoader::Instance().State() == TWebEngineLoader::Failed) {
        QPointer<TWebBrowser> self(this);
        QTimer::singleShot(0, this, [self, Url] {
            if (self && self->OnNavigateError) {
                const std::function<void(const QUrl&)> handler = self->OnNavigateError;
                handler(Url);
            }
        });
    } else {
        pending_ = Url;   // the last one asked for is the one to show
    }
}

void TWebBrowser::ScrollBy(int Delta)
{
    if (!view_)
        return;   // no page yet, nothing to scroll
    view_->RunScript(QStringLiteral("{ const e = %1; if (e) e.scrollTop += %2; }")
                         .arg(QLatin1String(ScrollElement))
                         .arg(Delta),
                     nullptr);
}

void TWebBrowser::QueryScroll(std::function<void(int, int)> Answer)
{
    if (!Answer)
        return;
    if (!view_) {
        Answer(0, 0);   // no page yet: nothing that scrolls
        return;
    }
    QPointer<TWebBrowser> self(this);
    view_->RunScript(
        QStringLiteral("(function () { const e = %1; return e ? [e.clientHeight, e.scrollHeight] : [0, 0]; })()")
            .arg(QLatin1String(ScrollElement)),
        [self, Answer](const QVariant& result) {
            if (!self)
                return;
            const QVariantList v = result.toList();
            if (v.size() == 2)
                Answer(v[0].toInt(), v[1].toInt());
        });
}

void TWebBrowser::ActivateDocument()
{
    if (view_)
        view_->Focus();
}

bool TWebBrowser::EngineNavigation(const QUrl& Url, bool LinkClick, bool MainFrame)
{
    // The engine calls a script's change of the location a followed link too: only a click of
    // the member's own, just before, makes it one.
    return AllowNavigation(Url, MainFrame && LinkClick && TakeClick());
}

void TWebBrowser::EngineNewWindow(const QUrl& Url, bool UserInitiated)
{
    NewWindow(Url, UserInitiated && TakeClick());
}

void TWebBrowser::EngineLoaded(const QUrl& Url, bool Succeeded)
{
    const std::function<void(const QUrl&)> handler = Succeeded ? OnDocumentComplete : OnNavigateError;
    if (handler)
        handler(Url);
}

void TWebBrowser::EngineContextMenu()
{
    if (const std::function<void()> handler = OnContextMenu)
        handler();
}

// ---- the factory ----

namespace {
TBrowserFactory& Factory()
{
    static TBrowserFactory factory;
    return factory;
}
}

TEmbeddedWB* CreateEmbeddedBrowser(QWidget* Parent)
{
    if (Factory())
        return Factory()(Parent);
    return new TWebBrowser(Parent);
}

void SetBrowserFactory(TBrowserFactory Factory_)
{
    Factory() = std::move(Factory_);
}
