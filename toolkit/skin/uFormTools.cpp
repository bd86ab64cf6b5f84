/*
 * Creates the hover watchdog and blank menu, then publishes itself.
 */
#include "uFormTools.h"

#include "uqzStateButton.h"

#include <QMenu>

TFormTools* FormTools = nullptr;

TFormTools::TFormTools(QObject* owner)
    : QObject(owner), HoverNet(new THoverNet(this)), blank_(std::make_unique<QMenu>())
{
    HoverNet->SetInterval(500);
    popBlank = blank_.get();
    FormTools = this;
}

TFormTools::~TFormTools()
{
    // A later instance may hold the pointer by now.
    if (FormTools == this)
        FormTools = nullptr;
}
