#include "uqzOLEControl.h"

#include <QChildEvent>
#include <QWebEngineLoadingInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

// ---- the interface ----

TEmbeddedWB::TEmbeddedWB(QWidget* parent) : QWidget(parent)
{
    WatchWheel(this);
}

void TEmbeddedWB::WatchWheel(QWidget* Target)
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
    case QEvent::ChildAdded:
        // The page's rendering widget appears only once the page exists.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            child->installEventFilter(this);
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

bool TEmbeddedWB::AllowNavigation(const QUrl& Url)
{
    if (!OnBeforeNavigate)
        return true;
    const std::function<bool(const QUrl&)> handler = OnBeforeNavigate;
    return handler(Url);
}

// ---- QtWebEngine ----

class TWebBrowser::TPage : public QWebEnginePage {
public:
    TPage(QWebEngineProfile* profile, TWebBrowser* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return owner_ && owner_->AllowNavigation(url);
    }

    QWebEnginePage* createWindow(WebWindowType) override
    {
        if (owner_ && owner_->OnNewWindow) {
            const std::function<void()> handler = owner_->OnNewWindow;
            handler();
        }
        return nullptr;
    }

private:
    QPointer<TWebBrowser> owner_;
};

namespace {
// The element that scrolls the page: the root element in standards mode, the body in quirks.
const char* const ScrollElement = "(document.scrollingElement || document.body)";
}

TWebBrowser::TWebBrowser(QWidget* parent) : TEmbeddedWB(parent)
{
    profile_ = new QWebEngineProfile(this);   // no storage name: off the record
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });

    page_ = new TPage(profile_, this);
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // The end of each load, with its own URL. A navigation the page refused ends as stopped,
    // which is neither a completed page nor an error (loadFinished reports it as a failure).
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        std::function<void(const QUrl&)> handler;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            handler = OnDocumentComplete;
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            handler = OnNavigateError;
        if (handler)
            handler(info.url());
    });

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this] {
        if (const std::function<void()> handler = OnContextMenu)
            handler();
    });
    WatchWheel(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

TWebBrowser::~TWebBrowser()
{
    OnDocumentComplete = nullptr;
    OnNavigateError = nullptr;
    OnBeforeNavigate = nullptr;
    OnNewWindow = nullptr;
    OnContextMenu = nullptr;
    OnWheel = nullptr;
    // A page must go before its profile.
    delete view_;
    delete page_;
    delete profile_;
}

void TWebBrowser::Navigate(const QUrl& Url)
{
    page_->load(Url);
}

void TWebBrowser::ScrollBy(int Delta)
{
    page_->runJavaScript(QStringLiteral("{ const e = %1; if (e) e.scrollTop += %2; }")
                             .arg(QLatin1String(ScrollElement))
                             .arg(Delta));
}

void TWebBrowser::QueryScroll(std::function<void(int, int)> Answer)
{
    QPointer<TWebBrowser> self(this);
    page_->runJavaScript(
        QStringLiteral("(function () { const e = %1; return e ? [e.clientHeight, e.scrollHeight] : [0, 0]; })()")
            .arg(QLatin1String(ScrollElement)),
        [self, Answer](const QVariant& result) {
            if (!self || !Answer)
                return;
            const QVariantList v = result.toList();
            if (v.size() == 2)
                Answer(v[0].toInt(), v[1].toInt());
        });
}

void TWebBrowser::ActivateDocument()
{
    view_->setFocus(Qt::OtherFocusReason);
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
