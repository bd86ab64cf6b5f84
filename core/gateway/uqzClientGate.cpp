#include "uqzClientGate.h"

#include "uqzSettings.h"
#include "uqzTerminate.h"
#include "uqzTimings.h"
#include "uqzTransport.h"

#include <utility>

TfrmClientGate::TfrmClientGate() : GateRIO(std::make_unique<TSOAPServerGate>()) {}

TClientGate::TClientGate()
{
    module_.GateRIO->SetAbandon(&abandoned_);
}

TClientGate::~TClientGate()
{
    AbandonEarly();
}

void TClientGate::InitializeGate(std::unique_ptr<TClientProtocol> protocol, const QString& url,
                                 TSenderEvent onBlocked)
{
    AwaitEarly();
    std::lock_guard guard(lock_);
    onBlocked_ = std::move(onBlocked);
    // The early opening holds the session's keys: its protocol is the one to go on with.
    if (earlyOpened_ && url == entryURL_)
        return;
    // Opened for another address, it is not this session's, nor are its messages.
    Adopt(std::move(protocol), url, false);
}

void TClientGate::InitializeEarly(std::unique_ptr<TClientProtocol> protocol, const QString& url)
{
    AwaitEarly();
    std::lock_guard guard(lock_);
    Adopt(std::move(protocol), url, true);
    early_ = std::thread([this] {
        std::lock_guard guard(lock_);
        const TMessageHold hold(earlyMessages_);
        try {
            OpenSession();
        } catch (...) {
            earlyFailure_ = std::current_exception();
        }
    });
}

void TClientGate::Adopt(std::unique_ptr<TClientProtocol> protocol, const QString& url, bool early)
{
    protocol_ = std::move(protocol);
    if (protocol_)
        protocol_->Abandon = &abandoned_;
    entryURL_ = url;
    ended_ = false;
    earlyOpened_ = early;
    earlyFailure_ = nullptr;
    earlyMessages_.Clear();
}

void TClientGate::AwaitEarly()
{
    if (early_.joinable())
        early_.join();
}

void TClientGate::AbandonEarly()
{
    if (!early_.joinable())
        return;
    abandoned_ = true;
    early_.join();
    abandoned_ = false;
    std::lock_guard guard(lock_);
    earlyOpened_ = false;
    earlyFailure_ = nullptr;
    earlyMessages_.Clear();
}

void TClientGate::Send()
{
    if (!protocol_)
        throw Exception(QStringLiteral("The gate has no session"));
    // What goes out may carry a secret under its cipher: no copy of it outlives the call.
    QByteArray request;
    request.swap(protocol_->Request);
    QString text = SOAPText(request);
    const TWipeOnExit wipeText(text);
    SecureWipe(request);
    const QString reply = module_.GateRIO->Send(text);
    if (reply.isEmpty())
        throw Exception();
    protocol_->Response = SOAPBytes(reply);
}

void TClientGate::TimedSend()
{
    ITimings& timings = Timings();
    timings.SetMethodID(protocol_->MethodID);
    timings.SetScreenID(protocol_->ScreenID);
    timings.StartRequest();
    try {
        Send();
    } catch (...) {
        // A failed round trip reports no duration.
        timings.StopRequest();
        timings.ClearRequestMs();
        throw;
    }
    timings.StopRequest();
}

void TClientGate::OpenSession()
{
    TWorkerThread::Start(std::make_unique<TIPInfoThread>());
    if (!protocol_)
        throw Exception(QStringLiteral("The gate has no session"));
    module_.GateRIO->SetURL(entryURL_);
    protocol_->BuildHello();
    Send();
    protocol_->ReadHello();
    Send();
    protocol_->ReadLogin();
    // The reply names where the session goes on; nothing is sent there unless the address
    // keeps the session as private as the entry did.
    const QString sessionURL = ClientSettings().GetSettings().GateURL;
    if (const QString refusal = SessionURLRefusal(entryURL_.toUtf8(), sessionURL.toUtf8()); !refusal.isEmpty())
        throw Exception(refusal);
    module_.GateRIO->SetURL(sessionURL);
}

void TClientGate::InitializeComms()
{
    AwaitEarly();
    std::lock_guard guard(lock_);
    try {
        if (std::exchange(earlyOpened_, false)) {
            earlyMessages_.Replay();
            if (std::exception_ptr failure = std::exchange(earlyFailure_, nullptr))
                std::rethrow_exception(failure);
        } else {
            OpenSession();
        }
    } catch (const EIPBlocked& e) {
        HandleCommsError(e, true);
    } catch (const Exception& e) {
        HandleCommsError(e, false);
    } catch (const std::exception& e) {
        HandleCommsError(Exception(QString::fromLocal8Bit(e.what())), false);
    }
}

void TClientGate::HandleCommsError(const Exception& failure, bool blocked)
{
    if (blocked && onBlocked_) {
        try {
            onBlocked_(nullptr);
        } catch (...) {
            // The report is a courtesy to the gateway; the session fails either way.
        }
    }
    TerminateWithMessage(QStringLiteral("The connection to ") + ::ProductName
                         + QStringLiteral(" is currently unavailable. Please try again soon."));
    throw Exception(failure.Message());
}

void TClientGate::Execute(TCall& call)
{
    if (Terminating)
        return;
    std::lock_guard guard(lock_);
    try {
        if (!protocol_)
            throw Exception(QStringLiteral("The gate has no session"));
        if (ended_)
            throw Ejection();
        protocol_->ScreenID = call.ScreenID;
        protocol_->MethodID = call.MethodID;
        protocol_->Payload = call.Payload;
        const TWipeOnExit wipePayload(protocol_->Payload);
        protocol_->BuildRequest();
        TimedSend();
        protocol_->ReadReply();
        call.Reply = protocol_->Response;
    } catch (const Ejection&) {
        ended_ = true;
        throw;
    } catch (const Exception& e) {
        TerminateWithMessage(QStringLiteral("Client execution error: ") + e.Message());
        throw;
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        TerminateWithMessage(QStringLiteral("Client execution error: ") + message);
        throw Exception(message);
    }
}

IClientGate& ClientGate()
{
    // Lives until the program ends; never destroyed under a late caller. An early opening
    // still under way at the end is given up and its thread ended, so that it never outlives
    // the static objects it uses.
    static TClientGate* gate = new TClientGate();
    static const struct TAbandonAtExit {
        ~TAbandonAtExit() { gate->AbandonEarly(); }
    } abandonAtExit;
    return *gate;
}
