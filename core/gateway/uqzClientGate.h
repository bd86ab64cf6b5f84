#pragma once
// The single entry of all traffic with the gateway: one lock around every exchange, the hello
// and login of the session, and every screen request after it.

#include "uqzGateway.h"
#include "uqzcProtocol.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// One call of a request object: what it sends and what comes back.
struct TCall {
    quint8 ScreenID = 0;
    quint8 MethodID = 0;
    QByteArray Payload;
    QByteArray Reply;
};

// A notification that carries only its sender.
using TSenderEvent = std::function<void(void* sender)>;

class IClientGate {
public:
    virtual ~IClientGate() = default;
    virtual void Execute(TCall& call) = 0;
    virtual void InitializeComms() = 0;
    // Takes ownership of Protocol; sends nothing.
    virtual void InitializeGate(std::unique_ptr<TClientProtocol> protocol, const QString& url,
                                TSenderEvent onBlocked) = 0;
};

// The holder of the SOAP client through which the server gate is called.
struct TfrmClientGate {
    TfrmClientGate();
    std::unique_ptr<TRemoteServerGate> GateRIO;
};

class TClientGate final : public IClientGate {
public:
    TClientGate();
    ~TClientGate() override;
    TClientGate(const TClientGate&) = delete;
    TClientGate& operator=(const TClientGate&) = delete;

    void Execute(TCall& call) override;
    void InitializeComms() override;
    void InitializeGate(std::unique_ptr<TClientProtocol> protocol, const QString& url,
                        TSenderEvent onBlocked) override;

    TClientProtocol* Protocol() const { return protocol_.get(); }
    TRemoteServerGate& ServerGate() { return *module_.GateRIO; }
    // For tests: another transport in place of the SOAP client.
    void SetServerGateForTests(std::unique_ptr<TRemoteServerGate> gate) { module_.GateRIO = std::move(gate); }

private:
    void Send();
    void TimedSend();
    [[noreturn]] void HandleCommsError(const Exception& failure, bool blocked);

    TfrmClientGate module_;
    std::recursive_mutex lock_;
    TSenderEvent onBlocked_;
    std::unique_ptr<TClientProtocol> protocol_;
    QString entryURL_;
};

// The gate of the program, created on first use.
IClientGate& ClientGate();
