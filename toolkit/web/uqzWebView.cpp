// The web-engine module: QtWebEngine behind the small interface the browser hosts. Loaded at
// run time by TWebBrowser; nothing else of the client links QtWebEngine.
#include "uqzWebEngine.h"

#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

class TPage : public QWebEnginePage {
public:
    TPage(QWebEngineProfile* profile, IWebEngineHost* host) : QWebEnginePage(profile), host_(host) {}
    void Detach() { host_ = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        return host_ && host_->EngineNavigation(url, type == NavigationTypeLinkClicked, isMainFrame);
    }
    // No window of the engine's own: a new window is the host's to place (newWindowRequested).
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    IWebEngineHost* host_;
};

class TWebView final : public IWebEngineView {
public:
    TWebView(QWidget* parent, IWebEngineHost* host)
    {
        profile_ = new QWebEngineProfile;   // no storage name: off the record
        profile_->setHttpCacheType(QWebEngineProfile::NoCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QObject::connect(profile_, &QWebEngineProfile::downloadRequested, profile_,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });

        page_ = new TPage(profile_, host);
        QWebEngineSettings* s = page_->settings();
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        // The end of each load, with its own URL. A navigation the page refused ends as
        // stopped, which is neither a completed page nor an error.
        QObject::connect(page_, &QWebEnginePage::loadingChanged, page_, [host](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
                host->EngineLoaded(info.url(), true);
            else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                host->EngineLoaded(info.url(), false);
        });
        QObject::connect(page_, &QWebEnginePage::newWindowRequested, page_, [host](QWebEngineNewWindowRequest& request) {
            host->EngineNewWindow(request.requestedUrl(), request.isUserInitiated());
        });

        view_ = new QWebEngineView(parent);
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(view_, &QWidget::customContextMenuRequested, view_, [host] { host->EngineContextMenu(); });
    }

    ~TWebView() override
    {
        // Nothing reaches the host once it lets the view go; a page must go before its
        // profile.
        page_->Detach();
        QObject::disconnect(page_, nullptr, nullptr, nullptr);
        QObject::disconnect(view_, nullptr, nullptr, nullptr);
        delete view_;
        delete page_;
        delete profile_;
    }

    QWidget* Widget() override { return view_; }
    void Load(const QUrl& Url) override { page_->load(Url); }
    void RunScript(const QString& Script, std::function<void(const QVariant&)> Answer) override
    {
        if (Answer)
            page_->runJavaScript(Script, [Answer](const QVariant& v) { Answer(v); });
        else
            page_->runJavaScript(Script);
    }
    void Focus() override { view_->setFocus(Qt::OtherFocusReason); }

private:
    QWebEngineProfile* profile_;
    TPage* page_;
    QPointer<QWebEngineView> view_;
};

}  // namespace

extern "C" Q_DECL_EXPORT IWebEngineView* KestranoCreateWebView(QWidget* Parent, IWebEngineHost* Host)
{
    // The views draw through Qt Quick's software renderer, into the window's own raster
    // paint: an OpenGL view would make the window switch to OpenGL composition, which recreates
    // a window already on screen, and starts OpenGL besides. Set before the first view.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software);
    return new TWebView(Parent, Host);
}
