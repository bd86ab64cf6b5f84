#pragma once
// The embedded web browser behind a small interface of our own: navigation, the events that
// the client frames take from it, and the scroll position of the page. The real one is
// QtWebEngine, loaded at run time; tests put a fake in its place.

#include "uqzWebEngine.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class TEmbeddedWB : public QWidget {
    Q_OBJECT
public:
    explicit TEmbeddedWB(QWidget* parent = nullptr);

    virtual void Navigate(const QUrl& Url) = 0;
    // Scrolls the page by Delta pixels through the page's own scrolling (negative: up).
    virtual void ScrollBy(int Delta) = 0;
    // Asks for the height of the page's view and of its whole content. The answer may come
    // later, and never after the browser is gone.
    virtual void QueryScroll(std::function<void(int ClientHeight, int ScrollHeight)> Answer) = 0;
    // Gives the loaded page the keyboard focus.
    virtual void ActivateDocument() = 0;

    // A page finished loading.
    std::function<void(const QUrl& Url)> OnDocumentComplete;
    // A page failed to load.
    std::function<void(const QUrl& Url)> OnNavigateError;
    // Asked before every navigation of the page or its frames; false cancels it. Without a
    // handler nothing is refused.
    std::function<bool(const QUrl& Url)> OnBeforeNavigate;
    // A navigation that the member's own click asked for (a link in the page, or a new window
    // opened from the click) and that OnBeforeNavigate cancelled: the place to take it
    // elsewhere. A navigation the member did not click for (in a frame, a redirect, a script,
    // a refresh) never comes here.
    std::function<void(const QUrl& Url)> OnClickCancelled;
    // The page asked for a new window. None is ever opened: one that the member's click asked
    // for goes to its URL in this browser, through the same rule as a link; any other is
    // dropped.
    std::function<void()> OnNewWindow;
    // The page's context menu was asked for; the browser's own menu is never shown.
    std::function<void()> OnContextMenu;
    // A wheel turn over the page, in the wheel's own units (120 a notch); the page does not
    // scroll by itself.
    std::function<void(int Delta)> OnWheel;

    // How long after the member's click or key a navigation still counts as asked for by it.
    static constexpr int ClickWindowMs = 1000;

protected:
    // Takes the wheel, the clicks and the keys from Target and from every widget that later
    // appears inside it.
    void WatchInput(QWidget* Target);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks whether the page may go to Url. ByClick: the member's click in the page asked for
    // it (a cancelled one then goes to OnClickCancelled).
    bool AllowNavigation(const QUrl& Url, bool ByClick = false);
    // The page asks for a new window at Url; ByClick as above.
    void NewWindow(const QUrl& Url, bool ByClick);
    // The member's last click or key, when it is recent enough to have started a navigation.
    // Each starts one navigation at most.
    bool TakeClick();

private:
    qint64 clickAt_ = -1;   // steady clock, ms
};

// The browser on QtWebEngine: an off-the-record page without an HTTP cache, no scroll bars,
// no downloads and no windows of its own. The engine comes from its module, loaded once the
// application's first window has painted, so that nothing of it stands before that paint;
// until the page exists the browser keeps the navigation asked for last and loads it then.
class TWebBrowser : public TEmbeddedWB, private IWebEngineHost {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    void Navigate(const QUrl& Url) override;
    void ScrollBy(int Delta) override;
    void QueryScroll(std::function<void(int ClientHeight, int ScrollHeight)> Answer) override;
    void ActivateDocument() override;

    // The engine's view (a QWebEngineView) once the page exists; none before.
    QWidget* View() const;
    // The URL that waits for the page; empty when none waits.
    QUrl PendingUrl() const { return pending_; }

    // The engine's module, and whether the engine was loaded from it (false also while it has
    // not been tried). The module is the one beside the program, unless a program that is not
    // the client (a test) names another before the first page is made.
    static QString ModulePath();
    static void SetModulePath(const QString& Path);
    static bool EngineAvailable();
    // Why the engine cannot start in this run, or nothing when it can: as root (Root) with
    // its sandbox on, it would end the whole program. The sandbox is off when
    // QTWEBENGINE_DISABLE_SANDBOX is set (SandboxOff) or --no-sandbox is among the engine's
    // flags or the program's arguments.
    static QString EngineRefusal(bool Root, bool SandboxOff, const QString& EngineFlags, const QStringList& Arguments);

Q_SIGNALS:
    // The page exists.
    void ViewCreated();

private:
    friend class TWebEngineLoader;
    void CreateView(TCreateWebView Create);
    void EngineFailed();

    bool EngineNavigation(const QUrl& Url, bool LinkClick, bool MainFrame) override;
    void EngineNewWindow(const QUrl& Url, bool UserInitiated) override;
    void EngineLoaded(const QUrl& Url, bool Succeeded) override;
    void EngineContextMenu() override;

    std::unique_ptr<IWebEngineView> view_;
    QUrl pending_;
};

// Makes the browser of a frame; the default makes a TWebBrowser.
using TBrowserFactory = std::function<TEmbeddedWB*(QWidget* Parent)>;
TEmbeddedWB* CreateEmbeddedBrowser(QWidget* Parent);
void SetBrowserFactory(TBrowserFactory Factory);

// http or https with a host: the only web addresses the client loads or opens outside.
bool IsWebUrl(const QUrl& Url);
// A page an embedded browser may show: about:blank, or a web address.
bool IsWebPage(const QUrl& Url);
