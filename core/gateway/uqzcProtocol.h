#pragma once
// The version-independent half of the wire protocol: the outer frame of every request, the
// reply header and status, the length check, the machine-facts check, the worker threads that
// gather machine facts into the settings store and the wait for the IP information.

#include "uqzCompression.h"
#include "uqzGlobals.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TEnvironment;
class TUpgrade;

// Request types: the first byte of every body.
enum : quint8 { RequestTypeHello = 1, RequestTypeLogin = 2, RequestTypeScreen = 3 };
QByteArray RequestTypeByte(quint8 n);

// Raised by the reply header for a kind "B" reply; never leaves the protocol on its own
// except from the hello and the login, where it fails the exchange.
class EServerFlagsReply : public Exception {
public:
    EServerFlagsReply() = default;
};

class TProtocol {
public:
    TProtocol();
    virtual ~TProtocol();
    TProtocol(const TProtocol&) = delete;
    TProtocol& operator=(const TProtocol&) = delete;

    // Gives Upgrade (not owned; it must outlive its use here) the gateway's update address.
    virtual void SetUpgrade(TUpgrade& upgrade) = 0;

    QByteArray Request;   // the envelope under construction
    QByteArray Response;  // the reply; reading consumes it from the front

protected:
    TCompression& Compression() { return *compression_; }
    TUpgrade* Upgrade() { return upgrade_; }
    void KeepUpgrade(TUpgrade& upgrade) { upgrade_ = &upgrade; }

private:
    std::unique_ptr<TCompression> compression_;
    std::unique_ptr<TEnvironment> environment_;
    std::unique_ptr<TUpgrade> ownUpgrade_;
    TUpgrade* upgrade_ = nullptr;
};

class TClientProtocol : public TProtocol {
public:
    qint32 SessionID = 0;
    qint32 Status = 0;
    quint8 MethodID = 0;
    QByteArray Payload;
    quint8 ScreenID = 0;
    QByteArray ClientGUID;  // 16 bytes
    QByteArray SessionKey;  // 8 bytes; 4 during the hello
    // Not owned; while it points to true the opening is given up and the IP wait ends at once.
    const std::atomic<bool>* Abandon = nullptr;

    // Starts the CPU-speed and public-address threads; the version adds the facts.
    virtual void AppendMachineInfo();
    virtual QString ProductName() const = 0;
    virtual void BuildHello() = 0;
    virtual void ReadHello();
    virtual void ReadLogin();
    // Refuses a request outside a timed operation; empties Request.
    virtual void BuildRequest();
    // Header and status, then the body; a kind "B" reply is read by ReadServerFlags instead.
    virtual void ReadReply();
    virtual void ReadBody() = 0;
    virtual void ReadServerFlags();
    virtual quint8 RouteGroup(quint8 screenID) const = 0;

    // Finishes Request: length, client version and the outer layer, then the route letter.
    void WrapRequest(quint8 routeGroup);
    void ReadReplyHeader();
    void CheckStatus();
    // Text must start with an int32 equal to the number of bytes after it; it is removed.
    static void CheckReplyLength(QByteArray& text);
    // Request had sizeBefore bytes before the adapter and drive lists were appended.
    void CheckMachineFacts(qsizetype sizeBefore);
    // Waits up to IPInfoWait (at most MaxIPInfoWaitMs) for the IP information, then checks
    // it against the block list. An opening given up meanwhile ends with the silent abort.
    void WaitForIPInfo();
    static constexpr qint64 MaxIPInfoWaitMs = 120000;
    // Raises EIPBlocked when an IP-information cell occurs inside a block pattern.
    static void CheckIPBlocked(const QByteArray& ipInfo, const QByteArray& blockList);

    // The client's version numbers as the program's own version note gives them.
    static quint8 ClientVersionMajor();
    static quint8 ClientVersionMinor();
};

// ---- worker threads: each gathers one fact into the settings store and frees itself ----
class TWorkerThread {
public:
    virtual ~TWorkerThread() = default;
    // Takes ownership and runs the thread detached; it is deleted when it ends.
    static void Start(std::unique_ptr<TWorkerThread> thread);
    // The body with its failures swallowed: a failed fact stays empty.
    void Run() noexcept;
    virtual const char* Name() const = 0;

    // For tests: where started threads go instead of a new thread (nullptr restores it).
    using TLauncher = std::function<void(std::unique_ptr<TWorkerThread>)>;
    static void SetLauncherForTests(TLauncher launcher);

protected:
    virtual void Execute() = 0;
};

class TCPUThread final : public TWorkerThread {
public:
    const char* Name() const override { return "TCPUThread"; }

protected:
    void Execute() override;
};

class TIPThread final : public TWorkerThread {
public:
    const char* Name() const override { return "TIPThread"; }

protected:
    void Execute() override;
};

class TIPInfoThread final : public TWorkerThread {
public:
    const char* Name() const override { return "TIPInfoThread"; }

protected:
    void Execute() override;
};

