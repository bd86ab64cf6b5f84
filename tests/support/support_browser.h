#pragma once
// A browser for the tests that only need one to be there: every page completes at once,
// nothing scrolls, and the page is always as high as its view.

#include "uqzOLEControl.h"

class TInstantBrowser : public TEmbeddedWB {
public:
    using TEmbeddedWB::TEmbeddedWB;
    void Navigate(const QUrl& Url) override
    {
        if (OnDocumentComplete)
            OnDocumentComplete(Url);
    }
    void ScrollBy(int) override {}
    void QueryScroll(std::function<void(int, int)> Answer) override { Answer(100, 100); }
    void ActivateDocument() override {}
};
