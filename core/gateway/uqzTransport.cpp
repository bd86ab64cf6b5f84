/*
 * Decides which addresses may be contacted and sets up a curl handle accordingly. ParseURL lets
 * libcurl split the address, Refusal applies the scheme and loopback rules to the parts, and the
 * public functions build on that verdict: one only reports it, one adds the comparison with the
 * entry address, and one applies it to a handle. A refusal is a text for the user, and an empty
 * string means permission, so callers must test for emptiness.
 */
#include "uqzTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace {

// Owns a string that libcurl allocated, so that the scheme is freed even when reading the host
// fails.
struct TCurlText {
    char* text = nullptr;
    ~TCurlText() { Curl::free(text); }
};

struct TURLParts {
    QByteArray scheme;  // lower case
    QByteArray host;    // as libcurl reads it; IPv6 in brackets
};

// The scheme and host as libcurl's URL parser reads them; false when it cannot read the text
// as an absolute URL with a host.
bool ParseURL(const QByteArray& url, TURLParts& parts)
{
    // A NUL would end the text where libcurl stops reading; a control character or blank has no
    // place in an address either.
    for (char c : url)
        if (quint8(c) <= 0x20 || c == 0x7F)
            return false;
    std::unique_ptr<CURLU, decltype(&Curl::url_cleanup)> u(Curl::url(), &Curl::url_cleanup);
    // With no flags libcurl does not guess a missing scheme, so an address like "example/path" is
    // not accepted here.
    if (!u || Curl::url_set(u.get(), CURLUPART_URL, url.constData(), 0) != CURLUE_OK)
        return false;
    TCurlText scheme, host;
    if (Curl::url_get(u.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK
        || Curl::url_get(u.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return false;
    parts.scheme = QByteArray(scheme.text).toLower();
    parts.host = QByteArray(host.text);
    return !parts.host.isEmpty();
}

QString Shown(const QByteArray& text)
{
    // Counted in bytes of the address, before the conversion to characters.
    constexpr qsizetype kMax = 120;
    QString s = QString::fromUtf8(text.left(kMax));
    if (text.size() > kMax)
        s += QStringLiteral("...");
    return s;
}

}  // namespace

bool IsLoopbackHost(const QByteArray& host)
{
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    // inet_pton takes no brackets, so "[::1]" is tried as "::1".
    QByteArray bare = host;
    if (bare.startsWith('[') && bare.endsWith(']'))
        bare = bare.mid(1, bare.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, bare.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // Just ::1 itself matches; an IPv4 loopback address mapped into IPv6 does not.
    if (inet_pton(AF_INET6, bare.constData(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

namespace {

// Why the client will not connect to URL, empty when it may; parts holds what libcurl read.
QString Refusal(const QByteArray& url, bool allowPlainHttp, TURLParts& parts)
{
    // Parsing comes first because it fills parts, on which the scheme and host tests rest.
    if (!ParseURL(url, parts) || (parts.scheme != "http" && parts.scheme != "https"))
        return QStringLiteral("Refused to connect to \"%1\": it is not an http or https address.")
            .arg(Shown(url));
    if (parts.scheme == "http" && !allowPlainHttp && !IsLoopbackHost(parts.host))
        return QStringLiteral("Refused to connect to %1 over plain http: only this machine may be "
                              "reached without https.")
            .arg(Shown(parts.host));
    return {};
}

}  // namespace

QString TransportRefusal(const QByteArray& url, bool allowPlainHttp)
{
    TURLParts parts;
    return Refusal(url, allowPlainHttp, parts);
}

QString SessionURLRefusal(const QByteArray& entryURL, const QByteArray& sessionURL,
                          bool allowPlainHttp)
{
    TURLParts entry, session;
    const QString refusal = Refusal(sessionURL, allowPlainHttp, session);
    if (!refusal.isEmpty())
        return QStringLiteral("The gateway's session address was refused. ") + refusal;
    if (ParseURL(entryURL, entry) && entry.scheme == "https" && session.scheme != "https")
        return QStringLiteral("The gateway's session address %1 was refused: it would move the "
                              "session from https to plain http.")
            .arg(Shown(session.host));
    return {};
}

QString SetTransferURL(CURL* h, const QByteArray& url)
{
    // A handle may carry an address from earlier use; clearing it first means that a refusal
    // leaves nothing to connect to.
    Curl::easy_setopt(h, CURLOPT_URL, nullptr);
    TURLParts parts;
    if (QString refusal = Refusal(url, PlainHttpAllowed, parts); !refusal.isEmpty())
        return refusal;
    const bool secure = parts.scheme == "https";
    Curl::easy_setopt(h, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http");
    Curl::easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    Curl::easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl compare the certificate's name with the host; VERIFYPEER alone checks only
    // the chain.
    Curl::easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl::easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    Curl::easy_setopt(h, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    Curl::easy_setopt(h, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // Without this libcurl may use a signal to time out name lookups, which does not mix with
    // threads.
    Curl::easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Plain http stays on this machine; a proxy from the environment would carry it off.
    Curl::easy_setopt(h, CURLOPT_NOPROXY, !secure && IsLoopbackHost(parts.host) ? "*" : nullptr);
    // Set last, once the other settings are in place. libcurl copies the string, so url need not
    // outlive this call.
    Curl::easy_setopt(h, CURLOPT_URL, url.constData());
    return {};
}

// libcurl may leave the buffer empty when it has no detail, so the general text for the code
// stands in. The buffer must have been zeroed before the transfer, as Send does; null is accepted
// too.
QString TransferFailure(CURLcode rc, const char* errorBuffer)
{
    const QString detail = errorBuffer && errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                         : QString::fromUtf8(Curl::easy_strerror(rc));
    if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE)
        return QStringLiteral("The server's certificate could not be verified, so it is not "
                              "trusted: ") + detail;
    return detail;
}
