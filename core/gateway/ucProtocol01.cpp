/*
 * Supplies the product's own answers to the general client protocol: an update address derived
 * from the configured service URL, the product name, and the route group for a screen number.
 */
#include "ucProtocol01.h"

#include "uqzConfig.h"
#include "uqzUpgrade.h"

QString UpgradeBaseURL()
{
    QString base = QString::fromUtf8(Config::ServiceURL());
    // Strips every trailing slash, so that exactly one stands before "gate".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/gate/");
}

void TClientProtocol01xx::SetUpgrade(TUpgrade& upgrade)
{
    KeepUpgrade(upgrade);
    upgrade.BaseURL = UpgradeBaseURL().toUtf8();
}

QString TClientProtocol01xx::ProductName() const
{
    return ::ProductName;
}

quint8 TClientProtocol01xx::RouteGroup(quint8 screenID) const
{
    if (screenID >= 1 && screenID <= 4)
        return 2;
    if (screenID >= 5 && screenID <= 7)
        return 4;
    if (screenID >= 8 && screenID <= 11)
        return 3;
    if (screenID >= 12 && screenID <= 13)
        return 5;
    if (screenID == 14)
        return 8;
    if (screenID >= 100 && screenID <= 101)
        return 7;
    if (screenID == 200)
        return 6;
    // Screens outside the ranges above, such as 0, 15 or 201, get group 0.
    return 0;
}
