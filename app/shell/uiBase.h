#pragma once
// The product's client frame: it builds the entry, member and customer areas, shows the entry
// area first, and is the one place where the areas' owner events become area switches,
// commands to the current area and requests to the main form.

#include "uqzBase.h"

#include <QPointer>

class TfmeCustomer;
class TfmeEntry;
class TfmeMember;

class TfmeClientBase : public TfmeBase {
    Q_OBJECT
public:
    // Builds the areas (the entry area connects to the gateway; a failed connection raises
    // out of here) and shows the entry area.
    explicit TfmeClientBase(QObject* AOwner, QWidget* Parent = nullptr);
    ~TfmeClientBase() override;

    void HandleEvent(QObject* Sender, int Code) override;
    void CreateAreas() override;

    void SetArea(TBaseArea* Area) { TfmeBase::SetArea(Area); }
    TBaseArea* GetCurrentArea() const { return CurrentArea(); }

    TfmeEntry* EntryArea = nullptr;
    TfmeMember* MemberArea = nullptr;
    TfmeCustomer* CustomerArea = nullptr;

private:
    // Steps 2 and 3 of the dispatch for one code.
    void Dispatch(QObject* Sender, int Code);

    bool switching_ = false;   // an area switch of the dispatch is under way
    int deferred_ = 0;         // a switching event that came during it
    QPointer<QObject> deferredSender_;
};
