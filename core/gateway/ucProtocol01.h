#pragma once
// The product's version-01 protocol: route groups, product name and the update address.

#include "uqzcProtocol01.h"

class TClientProtocol01xx : public TClientProtocol01 {
public:
    void SetUpgrade(TUpgrade& upgrade) override;
    QString ProductName() const override;
    quint8 RouteGroup(quint8 screenID) const override;
};

// The base of the update address: the service URL with the path "/gate/".
QString UpgradeBaseURL();
