#pragma once
// A gateway session for the application's tests: the run back at its start, the two address
// threads run in place (the second-long CPU measurement left out), and a login that does not
// wait for the geolocation.

#include "../core/protocol_wire.h"
#include "support_gateway.h"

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
