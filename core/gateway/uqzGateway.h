#pragma once
// The gateway's one SOAP operation, IServerGate.Send, and the SOAP 1.1 client that calls it
// (RPC style, SOAP encoding) over libcurl.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

// The remote interface: one text in, one text out.
class IServerGate {
public:
    virtual ~IServerGate() = default;
    virtual QString Send(const QString& text) = 0;
};

// The names the call carries on the wire.
namespace ServerGateNames {
inline constexpr char Namespace[] = "urn:uqzGateway-IServerGate";
inline constexpr char Action[] = "urn:uqzGateway-IServerGate#Send";
inline constexpr char Operation[] = "Send";
inline constexpr char Parameter[] = "Text";
}

// The remote interface bound to an address: what the client gate calls through.
class TRemoteServerGate : public IServerGate {
public:
    virtual void SetURL(const QString& url) = 0;
    virtual QString URL() const = 0;
    // While *Abandon (not owned) holds true, Send fails: a call on the wire within about a
    // second. A transport that never waits on the network may leave this as it is.
    virtual void SetAbandon(const std::atomic<bool>* Abandon) { (void)Abandon; }
};

// A SOAP fault, an HTTP error or a failed transfer.
class ESOAPError : public Exception {
public:
    using Exception::Exception;
};

// The SOAP string of a byte string of the wire and back, alike in both directions: one
// character per byte (Latin-1). A reply character beyond U+00FF has no byte; it reads as
// NoLatin1Byte, which no weave alphabet holds.
QString SOAPText(const QByteArray& bytes);
QByteArray SOAPBytes(const QString& text);

// The envelope of one Send call, and the reading of its answer (separate from the transport
// so that both can be checked byte for byte).
QByteArray BuildSendEnvelope(const QString& text);
// The result text of a response envelope; a SOAP fault raises ESOAPError with its faultstring.
QString ReadSendResponse(const QByteArray& envelope);

// The HTTP side of the client: posts an envelope and returns the response body.
class TSOAPServerGate final : public TRemoteServerGate {
public:
    TSOAPServerGate();
    ~TSOAPServerGate() override;

    void SetURL(const QString& url) override { url_ = url; }
    QString URL() const override { return url_; }
    void SetAbandon(const std::atomic<bool>* Abandon) override { abandon_ = Abandon; }
    // Seconds; 0 leaves libcurl's own default.
    void SetTimeouts(long connectSeconds, long totalSeconds)
    {
        connectTimeout_ = connectSeconds;
        totalTimeout_ = totalSeconds;
    }

    QString Send(const QString& text) override;

    // No reply of the gateway comes near this; a larger body is refused.
    static constexpr qsizetype MaxResponseSize = qsizetype(512) * 1024 * 1024;

private:
    QString url_;
    const std::atomic<bool>* abandon_ = nullptr;
    long connectTimeout_ = 15;
    long totalTimeout_ = 120;
};
