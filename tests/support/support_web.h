#pragma once
// The real web engine's page inside a TWebBrowser, for the tests that look into it (they link
// QtWebEngine themselves; the client loads it as a module).

#include "support_wait.h"
#include "uqzOLEControl.h"

#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>

// The engine's view of a browser, once its page exists.
inline QWebEngineView* ViewOf(TEmbeddedWB* Browser)
{
    auto* web = dynamic_cast<TWebBrowser*>(Browser);
    return web ? qobject_cast<QWebEngineView*>(web->View()) : nullptr;
}

// Runs a script in the browser's page and waits for its answer.
inline QVariant Evaluate(TEmbeddedWB* Browser, const QString& Script)
{
    QWebEngineView* view = ViewOf(Browser);
    if (!view)
        return {};
    QVariant answer;
    bool done = false;
    view->page()->runJavaScript(Script, [&](const QVariant& v) {
        answer = v;
        done = true;
    });
    RunUntil([&] { return done; }, std::chrono::seconds(20));
    return answer;
}
