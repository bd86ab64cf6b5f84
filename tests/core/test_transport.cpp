// The rule every connection follows: plain http only to this machine, https with verified
// certificates anywhere else; the session address of the login reply judged by the same rule.
#include "uqzGateway.h"
#include "uqzTransport.h"

#include "support_child.h"
#include "support_listener.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>

namespace {
// Each row holds an address and the two verdicts expected for it. The url is a QByteArray with its
// own length, so a row can carry a zero byte in the middle; a plain C string would end there and
// hide the rest.
struct TURLCase {
    QByteArray url;
    bool allowed;           // by the rule as built
    bool allowedWithPlain;  // when plain http is allowed everywhere
};
}

TEST(TransportRule, PlainHttpGoesOnlyToThisMachine)
{
    const TURLCase cases[] = {
        {"http://127.0.0.1:8642/gate/qzgate.dll/gate", true, true},
        {"http://127.255.1.2/", true, true},
        {"HTTP://127.0.0.1/", true, true},
        {"http://localhost:1/", true, true},
        {"http://LocalHost/", true, true},
        {"http://[::1]:8642/", true, true},
        {"https://gateway.example.com/gate/qzgate.dll/gate", true, true},
        {"https://192.0.2.10:443/", true, true},
        {"https://127.0.0.1/", true, true},
        {"http://gateway.example.com/gate/qzgate.dll/gate", false, true},
        {"http://192.0.2.10/", false, true},
        {"http://128.0.0.1/", false, true},
        {"http://126.255.255.255/", false, true},
        {"http://127.0.0.1.example.com/", false, true},
        {"http://localhost.example.com/", false, true},
        {"http://127.0.0.1@gateway.example.com/", false, true},
        {"http://[::2]/", false, true},
        {"http://[::ffff:192.0.2.10]/", false, true},
        // Not http or https addresses at all, whatever the build allows.
        {"ftp://127.0.0.1/", false, false},
        {"file:///etc/passwd", false, false},
        {"127.0.0.1:8642/gate", false, false},
        {"", false, false},
        {"http://", false, false},
        {QByteArray("http://127.0.0.1\0.example.com/", 31), false, false},
        {" http://127.0.0.1/", false, false},
        {"http://127.0.0.1/ x", false, false},
    };
    for (const TURLCase& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // An empty refusal means the address is allowed, so emptiness is compared with the
        // expected verdict. On a mismatch the refusal text is printed to show which rule was
        // applied.
        EXPECT_EQ(TransportRefusal(c.url, false).isEmpty(), c.allowed) << TransportRefusal(c.url, false).toStdString();
        EXPECT_EQ(TransportRefusal(c.url, true).isEmpty(), c.allowedWithPlain);
    }
    // The two kinds of refusal are worded differently: a well-formed address is named by its host
    // alone, while something that is no http or https address is quoted whole.
    EXPECT_EQ(TransportRefusal("http://gateway.example.com/", false),
              QStringLiteral("Refused to connect to gateway.example.com over plain http: only this "
                             "machine may be reached without https."));
    EXPECT_EQ(TransportRefusal("ftp://127.0.0.1/", false),
              QStringLiteral("Refused to connect to \"ftp://127.0.0.1/\": it is not an http or "
                             "https address."));
}

TEST(TransportRule, SessionAddressNeverLeavesHttps)
{
    const struct {
        const char* entry;
        const char* session;
        const char* refusal;  // part of the message; null when the address is taken
        bool plainAllowed;
    } cases[] = {
        {"http://127.0.0.1:1/gate", "http://127.0.0.1:1/session", nullptr, false},
        {"https://a.example/gate", "https://b.example/session", nullptr, false},
        {"http://127.0.0.1:1/gate", "https://b.example/session", nullptr, false},
        {"https://a.example/gate", "http://127.0.0.1/session", "from https to plain http", false},
        {"https://a.example/gate", "http://b.example/session", "from https to plain http", true},
        {"https://a.example/gate", "http://b.example/session", "over plain http", false},
        {"http://127.0.0.1:1/gate", "http://b.example/session", "over plain http", false},
        {"http://b.example/gate", "http://c.example/session", nullptr, true},
        {"https://a.example/gate", "", "not an http or https address", false},
        {"https://a.example/gate", "ftp://a.example/", "not an http or https address", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " -> " << c.session);
        const QString refusal = SessionURLRefusal(c.entry, c.session, c.plainAllowed);
        if (!c.refusal) {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        // The opening words tell the reader that the address came from the gateway's reply and not
        // from the configured entry; the part from the row then says which rule refused it.
        EXPECT_TRUE(refusal.startsWith(QLatin1String("The gateway's session address")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << refusal.toStdString();
    }
}

TEST(TransportRule, LoopbackHosts)
{
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "127.0.0.2", "127.255.255.255",
                             "[::1]", "::1", "[0:0:0:0:0:0:0:1]"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    // Only the plain spellings count. 127.1, 0x7f.0.0.1 and 2130706433 (0x7F000001) are forms that
    // classic resolvers also read as loopback, yet they are refused here, as are the IPv4-mapped
    // form and the name with a trailing dot.
    for (const char* host : {"", "localhost.", "localhost.example", "128.0.0.1", "0.0.0.0", "[::]",
                             "[::ffff:127.0.0.1]", "127.1", "0x7f.0.0.1", "2130706433", "example.com"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(SOAPTransport, PlainHttpToAnotherHostSendsNothing)
{
    // The listener sits on an address of this machine that is not loopback, so the rule must treat
    // it as another host although a connection to it would succeed.
    TOutsideListener outside;
    if (!outside.Valid())
        GTEST_SKIP() << "this machine has no address but loopback";
    TSOAPServerGate gate;
    gate.SetTimeouts(5, 10);
    gate.SetURL(QString::fromLatin1(outside.URL("http", "/gate/qzgate.dll/gate")));
    try {
        gate.Send(QStringLiteral("C-secret"));
        ADD_FAILURE() << "sent";
    } catch (const ESOAPError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("over plain http"))) << e.Message().toStdString();
    }
    // The exception alone would not show when the refusal came. A count of zero shows that no
    // connection was even opened, so the text passed to Send cannot have left.
    EXPECT_EQ(outside.Connections(), 0);
}

TEST(SOAPTransport, PlainHttpOnThisMachineBypassesAProxy)
{
    TOutsideListener proxy;
    if (!proxy.Valid())
        GTEST_SKIP() << "this machine has no address but loopback";
    // Both spellings of the variable name the listener as proxy, so a transport that took its
    // proxy from the environment would connect there whichever spelling it reads.
    const QByteArray url = proxy.URL("http");
    ::setenv("http_proxy", url.constData(), 1);
    ::setenv("HTTP_PROXY", url.constData(), 1);
    TSOAPServerGate gate;
    gate.SetTimeouts(5, 10);
    gate.SetURL(QStringLiteral("http://127.0.0.1:1/gate/qzgate.dll/gate"));  // nobody listens
    // Send fails in either case, since nothing answers on port 1. What decides is the proxy's
    // connection count below: it stays at zero only if the loopback address was contacted
    // directly.
    EXPECT_THROW(gate.Send(QStringLiteral("C-secret")), ESOAPError);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_EQ(proxy.Connections(), 0);
}

namespace {
// An https server on loopback whose certificate nobody trusts.
class UntrustedServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
        const QString key = dir_.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        ASSERT_TRUE(openssl.waitForFinished(60000));
        ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        EndWithThisTest(server_);
        server_.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(KESTRANO_SOURCE_DIR "/tests/support/tls_server.py"), cert, key});
        ASSERT_TRUE(server_.waitForStarted());
        // The server chooses its port and reports it as its first line. From "PORT 40123", mid(5)
        // drops the five characters "PORT " and leaves 40123. This line must be consumed here,
        // because the tests read the following ones as reports about connections.
        const QByteArray first = NextLine();
        ASSERT_TRUE(first.startsWith("PORT ")) << first.toStdString();
        port_ = first.mid(5).trimmed().toInt();
    }
    // GoogleTest runs this even when SetUp stopped at a failed assertion. Waiting after the kill
    // reaps the child before the QProcess object is destroyed and before the folder with its
    // certificate goes.
    void TearDown() override
    {
        server_.kill();
        server_.waitForFinished();
    }
    // Blocks until a whole line is there, allowing 30 seconds for each wait for more output. An
    // empty result means that the time ran out or the server ended. The line is trimmed, so
    // callers compare without the line end.
    QByteArray NextLine()
    {
        while (!server_.canReadLine())
            if (!server_.waitForReadyRead(30000))
                return {};
        return server_.readLine().trimmed();
    }
    QByteArray URL() const { return "https://127.0.0.1:" + QByteArray::number(port_) + "/gate/qzgate.dll/gate"; }

    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
};
}

TEST_F(UntrustedServer, CertificateIsVerifiedAndNothingIsSent)
{
    TSOAPServerGate gate;
    gate.SetTimeouts(10, 20);
    gate.SetURL(QString::fromLatin1(URL()));
    try {
        gate.Send(QStringLiteral("C-secret"));
        ADD_FAILURE() << "sent";
    } catch (const ESOAPError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("The server's certificate could not be verified")))
            << e.Message().toStdString();
    }
    // The server's own report confirms it from the other side: the TLS handshake broke off, so no
    // HTTP request could follow.
    EXPECT_EQ(NextLine(), QByteArray("HANDSHAKE FAILED"));

    // The same server answers a client that does not check: the refusal above was the check.
    Curl::Api();  // loaded and initialised once, as the client has it
    CURL* c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, URL().constData());
    // Both checks are switched off, the chain of trust and the host name. A successful answer now
    // proves that the server works, so the earlier failure was not just a dead or broken server.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
    EXPECT_EQ(curl_easy_perform(c), CURLE_OK);
    curl_easy_cleanup(c);
    EXPECT_EQ(NextLine(), QByteArray("REQUEST GET /gate/qzgate.dll/gate HTTP/1.1"));
}
