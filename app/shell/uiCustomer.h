#pragma once
// The third area of the client frame. It has no behaviour: no event switches to it.

#include "uiArea.h"

class TBufferPanel;

class TfmeCustomer : public TClientArea {
    Q_OBJECT
public:
    TfmeCustomer(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent);

    void Command(int) override {}
    void AreaEvent(QObject*, int) override {}
    void Refresh() override {}
    void SetTitle(const QString&) override {}

    TBufferPanel* RzPanel1;
};
