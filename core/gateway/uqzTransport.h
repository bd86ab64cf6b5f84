#pragma once
// The rule every connection of the client follows, and the libcurl settings that carry it.
//
// Plain http goes only to this machine (localhost, 127.0.0.0/8, ::1): the development and test
// gateways. Any other host is reached over https with its certificate and host name verified.
// A deployment that must use plain http elsewhere builds with KESTRANO_ALLOW_PLAIN_HTTP=ON.
// Addresses are judged by libcurl's own URL parser, the one the transfer then uses, so that
// the check and the connection can never read an address differently.

#include <QByteArray>
#include <QString>

#include "uqzCurl.h"

#ifdef KESTRANO_ALLOW_PLAIN_HTTP
inline constexpr bool PlainHttpAllowed = true;
#else
inline constexpr bool PlainHttpAllowed = false;
#endif

// localhost, an IPv4 address in 127.0.0.0/8 or the IPv6 loopback (with or without brackets).
bool IsLoopbackHost(const QByteArray& host);

// Why the client will not connect to URL; empty when it may.
QString TransportRefusal(const QByteArray& url, bool allowPlainHttp = PlainHttpAllowed);

// The same for the session address that the login reply names, which is also refused when it
// would move a session that began over https to plain http.
QString SessionURLRefusal(const QByteArray& entryURL, const QByteArray& sessionURL,
                          bool allowPlainHttp = PlainHttpAllowed);

// Points the transfer at URL with the checks every transfer carries: the scheme of the address
// only, certificates and host names verified, TLS 1.2 at least, no proxy for loopback, no
// redirects followed, no signals. Returns the refusal, and then leaves the transfer without an
// address, when the rule forbids URL.
[[nodiscard]] QString SetTransferURL(CURL* handle, const QByteArray& url);

// A failed transfer in words: libcurl's detail, and for a certificate that could not be
// verified, that the server was not trusted.
QString TransferFailure(CURLcode rc, const char* errorBuffer);
