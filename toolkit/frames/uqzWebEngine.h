#pragma once
// What the web-engine module and the browser that hosts it say to each other. The module
// (kestrano_web, the only part of the client that links QtWebEngine) is loaded at run time, so
// that the engine costs nothing before the first window has painted. Header only: both sides
// compile it, neither owns code of the other.

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

// The browser's side: every decision about a navigation is the browser's.
class IWebEngineHost {
public:
    // The page or one of its frames asks to go to Url; false cancels it. LinkClick: the engine
    // calls it a followed link (a click, but also a script that sets the location).
    virtual bool EngineNavigation(const QUrl& Url, bool LinkClick, bool MainFrame) = 0;
    // The page asks for a new window at Url; UserInitiated: the engine saw a user gesture.
    virtual void EngineNewWindow(const QUrl& Url, bool UserInitiated) = 0;
    // A load ended: completed, or failed. A load the browser cancelled reports neither.
    virtual void EngineLoaded(const QUrl& Url, bool Succeeded) = 0;
    virtual void EngineContextMenu() = 0;

protected:
    ~IWebEngineHost() = default;
};

// The engine's side: one page in one view.
class IWebEngineView {
public:
    virtual ~IWebEngineView() = default;
    // The view (a QWebEngineView), a child of the parent it was made for.
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& Url) = 0;
    virtual void RunScript(const QString& Script, std::function<void(const QVariant&)> Answer) = 0;
    virtual void Focus() = 0;
};

// The module's one entry: a page without cache, storage, scroll bars, downloads or windows of
// its own, in a view made a child of Parent, reporting to Host.
using TCreateWebView = IWebEngineView* (*)(QWidget* Parent, IWebEngineHost* Host);
#define KESTRANO_WEBVIEW_ENTRY "KestranoCreateWebView"
