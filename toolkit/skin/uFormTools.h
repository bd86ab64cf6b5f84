#pragma once
// The client-wide tools created before the main form: the one hover watchdog that every state
// button joins, and an empty popup menu that keeps default context menus away.

#include <QObject>

#include <memory>

class QMenu;
class THoverNet;

class TFormTools : public QObject {
    Q_OBJECT
public:
    explicit TFormTools(QObject* owner = nullptr);
    ~TFormTools() override;

    THoverNet* HoverNet;
    QMenu* popBlank;

private:
    std::unique_ptr<QMenu> blank_;
};

// The one instance while it exists; set by its constructor, cleared by its destructor.
extern TFormTools* FormTools;
