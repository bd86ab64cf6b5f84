#pragma once
// The smallest client frame: the help panel and the area switch without the product's areas.

#include "uqzBase.h"

class TTestClient : public TfmeBase {
public:
    explicit TTestClient(QWidget* parent) : TfmeBase(parent, parent, alClient) {}
    void HandleEvent(QObject*, int) override {}
    void CreateAreas() override {}
};
