#pragma once
// The single entry of all traffic with the gateway: one lock around every exchange, the hello
// and login of the session, and every screen request after it.

#include "uqzGateway.h"
#include "uqzTerminate.h"
#include "uqzcProtocol.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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
    // Sends the hello and login to url now, on a thread of its own, for the InitializeGate and
    // InitializeComms with the same address that follow: the round trips then overlap what the
    // program builds meanwhile. What the opening meets (its messages, a fatal stop, its
    // failure) is held and comes out of that InitializeComms, as if it had been sent there.
    virtual void InitializeEarly(std::unique_ptr<TClientProtocol> protocol, const QString& url) = 0;
    // The server has thrown the session out (a reply of status 13). Every later request is
    // refused on it, so none is sent: Execute raises Ejection at once until a new session's
    // protocol is given to InitializeGate.
    virtual bool SessionEnded() const = 0;
    // The program is ending and nobody will take the early opening's result: one still under
    // way is given up, whatever it waits for, and this returns within about a second. What it
    // met is dropped.
    virtual void AbandonEarly() = 0;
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
    void InitializeEarly(std::unique_ptr<TClientProtocol> protocol, const QString& url) override;
    bool SessionEnded() const override { return ended_; }
    void AbandonEarly() override;
    // Returns once an early opening under way has ended.
    void AwaitEarly();

    TClientProtocol* Protocol() const { return protocol_.get(); }
    TRemoteServerGate& ServerGate() { return *module_.GateRIO; }
    // For tests: another transport in place of the SOAP client.
    void SetServerGateForTests(std::unique_ptr<TRemoteServerGate> gate)
    {
        module_.GateRIO = std::move(gate);
        module_.GateRIO->SetAbandon(&abandoned_);
    }

private:
    // The protocol and address of the opening to come; what an earlier early opening left goes.
    void Adopt(std::unique_ptr<TClientProtocol> protocol, const QString& url, bool early);
    void OpenSession();
    void Send();
    void TimedSend();
    [[noreturn]] void HandleCommsError(const Exception& failure, bool blocked);

    TfrmClientGate module_;
    std::recursive_mutex lock_;
    TSenderEvent onBlocked_;
    std::unique_ptr<TClientProtocol> protocol_;
    QString entryURL_;
    std::atomic<bool> ended_ = false;

    std::thread early_;
    std::atomic<bool> abandoned_{false};   // the early opening under way is being given up
    bool earlyOpened_ = false;  // an early opening waits for its InitializeComms
    std::exception_ptr earlyFailure_;
    THeldMessages earlyMessages_;
};

// The gate of the program, created on first use.
IClientGate& ClientGate();
