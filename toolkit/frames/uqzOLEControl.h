#pragma once
// The embedded web browser behind a small interface of our own: navigation, the events that
// the client frames take from it, and the scroll position of the page. The real one is
// QtWebEngine; tests put a fake in its place.

#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineProfile;
class QWebEngineView;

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
    // The page asked for a new window; none is ever opened.
    std::function<void()> OnNewWindow;
    // The page's context menu was asked for; the browser's own menu is never shown.
    std::function<void()> OnContextMenu;
    // A wheel turn over the page, in the wheel's own units (120 a notch); the page does not
    // scroll by itself.
    std::function<void(int Delta)> OnWheel;

protected:
    // Takes the wheel from Target and from every widget that later appears inside it.
    void WatchWheel(QWidget* Target);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Asks whether the page may go to Url.
    bool AllowNavigation(const QUrl& Url);
};

// The browser on QtWebEngine: an off-the-record profile without an HTTP cache, no scroll
// bars, no downloads and no new windows.
class TWebBrowser : public TEmbeddedWB {
    Q_OBJECT
public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    void Navigate(const QUrl& Url) override;
    void ScrollBy(int Delta) override;
    void QueryScroll(std::function<void(int ClientHeight, int ScrollHeight)> Answer) override;
    void ActivateDocument() override;

    QWebEngineView* View() const { return view_; }

private:
    class TPage;
    friend class TPage;

    QWebEngineProfile* profile_;
    TPage* page_;
    QWebEngineView* view_;
};

// Makes the browser of a frame; the default makes a TWebBrowser.
using TBrowserFactory = std::function<TEmbeddedWB*(QWidget* Parent)>;
TEmbeddedWB* CreateEmbeddedBrowser(QWidget* Parent);
void SetBrowserFactory(TBrowserFactory Factory);
