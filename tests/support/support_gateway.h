#pragma once
// The test gateway (tests/gateway/server.py) for C++ tests: started on a free loopback port,
// the client's settings pointed at it, its JSON control endpoint at hand.
//
//   class MyTest : public GatewayTest {};          // one gateway per suite, reset per test
//   TEST_F(MyTest, Ejection) {
//       Gateway().Next({{"eject", true}});
//       ...
//       QJsonArray requests = Gateway().Requests();
//   }

#include "support_clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class TestGateway {
public:
    struct Options {
        QStringList extraArgs;     // further server.py options (--seed N, ...)
        QByteArray updateKeyHex;   // Ed25519 private key: the update file is signed with it
                                   // and KESTRANO_UPDATEPUBLICKEY is set to its public key
        bool pointClient = true;   // set the client's KESTRANO_* URLs to this gateway
        // Settings both sides read from the environment (KESTRANO_WEAVEALPHABET, ...): set
        // before the gateway starts, put back by Stop.
        QList<std::pair<QByteArray, QByteArray>> environment;
        // The gateway's clock, fixed at this moment (the one the test mains fix the client's
        // clock to); an invalid one leaves it on the wall clock.
        QDateTime now = TestMoment();
    };

    struct Response {
        long status = 0;
        QByteArray body;
    };

    TestGateway() = default;
    ~TestGateway();
    TestGateway(const TestGateway&) = delete;
    TestGateway& operator=(const TestGateway&) = delete;

    // Starts the gateway and waits for its PORT line; throws std::runtime_error on failure.
    void Start(const Options& options);
    void Start() { Start(Options{}); }
    // Stops it and puts back the environment variables Start changed.
    void Stop();
    bool Running() const { return process_ != nullptr; }
    qint64 ProcessId() const { return process_ ? process_->processId() : 0; }

    int Port() const { return port_; }
    QByteArray BaseURL() const;   // http://127.0.0.1:PORT
    QByteArray GateURL() const;   // BaseURL + /gate/qzgate.dll/gate

    // One control call (POST with a JSON body, or GET); the JSON answer. Throws
    // std::runtime_error when the call fails or the gateway answers other than 200.
    QJsonValue Control(const QByteArray& method, const QByteArray& name,
                       const QJsonValue& body = QJsonValue());

    // The control calls tests use most.
    void Next(const QJsonObject& directive) { Control("POST", "next", directive); }
    QJsonObject SetSettings(const QJsonObject& changes) { return Control("POST", "settings", changes).toObject(); }
    void SetOutside(const QJsonObject& pages) { Control("POST", "outside", pages); }
    QJsonObject SetUpdate(const QJsonObject& update) { return Control("POST", "update", update).toObject(); }
    QJsonArray Requests() { return Records("requests"); }
    // The table-driven calls of one screen since the last clear, only those of method Name
    // when it is given; and one parameter of a call by its name (null when it has none).
    std::vector<QJsonObject> Calls(int Screen, const QString& Name = QString());
    static QJsonValue CallParam(const QJsonObject& Call, const QString& Name);
    // One field of a call's reply by its name, as the gateway sent it (hex for a table or bytes).
    static QJsonValue CallReply(const QJsonObject& Call, const QString& Name);
    QJsonArray Logins() { return Records("logins"); }
    QJsonArray MemberLogins() { return Records("member_logins"); }
    QJsonArray Blocked() { return Records("blocked"); }
    QJsonArray Sessions() { return Records("sessions"); }
    void Clear() { Control("POST", "clear", QJsonObject()); }
    void Reset() { Control("POST", "reset", QJsonObject()); }

    // Any path on the gateway (GET); a transport failure throws.
    Response Get(const QByteArray& path) const;
    // The SOAP call exactly as a client makes it; the text of its "return" part in *reply.
    Response Send(const QByteArray& text, QByteArray* reply = nullptr) const;

    // A plain blocking HTTP exchange (libcurl); a transport failure throws.
    static Response Http(const QByteArray& method, const QByteArray& url, const QByteArray& body = {},
                         const QList<QByteArray>& headers = {});

private:
    QJsonArray Records(const QByteArray& kind) { return Control("GET", kind).toObject().value(QString::fromLatin1(kind)).toArray(); }
    void SetEnv(const char* name, const QByteArray& value);

    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> savedEnv_;
};

// A GoogleTest fixture with one gateway per suite, reset before every test. A suite that needs
// other options gives itself  static void SetUpTestSuite() { StartSuiteGateway({...}); }
class GatewayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartSuiteGateway({}); }
    static void TearDownTestSuite();
    static void StartSuiteGateway(const TestGateway::Options& options);
    void SetUp() override;
    static TestGateway& Gateway();
};
