#pragma once
// A gateway session for the application's tests: the run back at its start, the two address
// threads run in place (the second-long CPU measurement left out), and a login that does not
// wait for the geolocation.

#include "../core/protocol_wire.h"
#include "support_gateway.h"

#include <QJsonArray>
#include <QJsonObject>

// The screen requests among the gateway's records, as "screen.method".
inline QList<QByteArray> Calls(const QJsonArray& requests)
{
    QList<QByteArray> calls;
    for (const QJsonValue& r : requests) {
        const QJsonObject o = r.toObject();
        if (o.value("type").toString() == QLatin1String("request"))
            calls << QByteArray::number(o.value("screen").toInt()) + "." + QByteArray::number(o.value("method").toInt());
    }
    return calls;
}

class AppSessionTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
        workers.run = {"TIPThread", "TIPInfoThread"};
        Gateway().SetSettings({{"ip_info_wait", 0}});
    }
    void TearDown() override { ResetRun(); }

    TWorkerCapture workers;
};
