/*
 * Carries requests to the gateway and tells the owner how the session stands. Connect makes the
 * protocol, prepares the gate, opens communication and then announces the session; ConnectEarly
 * can hand the gate a protocol beforehand. Screen methods then pass through Call, while
 * ReportBlocked executes directly.
 */
#include "uProxy.h"

#include "uqzConfig.h"
#include "uqzSettings.h"
#include "uqzStrings.h"
#include "uqzTerminate.h"
#include "uqzTimings.h"
#include "uqzcProtocolFactory.h"

qint32 RefreshInterval = DefaultRefreshInterval;

TProxy::TProxy(TNotify OnNotify) : OnNotify(std::move(OnNotify)) {}

TProxy::~TProxy() = default;

void TProxy::Notify(int Code)
{
    if (OnNotify)
        OnNotify(this, Code);
}

void TProxy::Call(quint8 ScreenID, quint8 MethodID, TCall& Call)
{
    Call.ScreenID = ScreenID;
    Call.MethodID = MethodID;
    try {
        // Two levels, so that ServerSetChanged also goes out when the ejection handler itself
        // throws, for instance from the owner's callback.
        try {
            ClientGate().Execute(Call);
        } catch (const Ejection&) {
            Notify(TProxyEvent::SessionEjected);
            // Put in front because Exchange reads the result first: it finds 13 there and takes no
            // reply fields.
            TSplice::PrependRaw<qint32>(Call.Reply, TProxyResult::Ejected);
        }
    } catch (...) {
        Notify(TProxyEvent::ServerSetChanged);
        throw;
    }
    Notify(TProxyEvent::ServerSetChanged);
}

void TProxy::OpenOrAbort(TProxy& Proxy)
{
    if (!Proxy.Open())
        throw EAbort();
}

void TProxy::CloseOrAbort(TProxy& Proxy)
{
    Proxy.State.clear();
    if (!Proxy.Close())
        throw EAbort();
}

namespace {
QString EntryAddress()
{
    QByteArray service = Config::ServiceURL();
    // GatewayEntryPath begins with a slash, so a trailing one here would double it.
    while (service.endsWith('/'))
        service.chop(1);
    return QString::fromUtf8(service + GatewayEntryPath);
}
}  // namespace

void TProxy::ConnectEarly()
{
    // A protocol that cannot be made is Connect's to report, at its own time.
    THeldMessages dropped;
    std::unique_ptr<TClientProtocol> protocol;
    {
        const TMessageHold hold(dropped);
        try {
            protocol = CreateClientProtocol();
        } catch (...) {
            return;
        }
    }
    ClientGate().InitializeEarly(std::move(protocol), EntryAddress());
}

void TProxy::Connect()
{
    IClientGate& gate = ClientGate();
    std::unique_ptr<TClientProtocol> protocol = CreateClientProtocol();
    // The callback captures this, so the proxy has to outlive the gate's use of it.
    gate.InitializeGate(std::move(protocol), EntryAddress(), [this](void* sender) { ReportBlocked(sender); });
    gate.InitializeComms();
    RefreshInterval = ClientSettings().GetSettings().RefreshMs;
    Notify(TProxyEvent::SessionConnected);
}

void TProxy::ReportBlocked(void*)
{
    TCall call;
    call.ScreenID = 1;
    call.MethodID = 6;
    TSplice::AppendField(call.Payload, ClientSettings().GetSettings().IPInfo);
    TSplice::AppendField(call.Payload, ApplicationFolder().toUtf8());
    Timings().StartOperation();
    ClientGate().Execute(call);
}

void TGridProxy::ReadGrid(QByteArray& Reply)
{
    QByteArray field = TSplice::TakeField(Reply);
    // With Count at 0 an empty field falls through and empties the grid.
    if (field.isEmpty() && Count >= 1)
        return;
    Grid = std::move(field);
}
