#include "support_environment.h"
#include "support_gateway.h"
#include "support_wait.h"

#include "uqzConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The RFC 8032 test key: the gateway signs its update file with it.
const QByteArray kUpdateKey = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";

class GatewayHarnessTest : public GatewayTest {
protected:
    static void SetUpTestSuite() { StartSuiteGateway({{}, kUpdateKey, true, {}}); }
};

TEST_F(GatewayHarnessTest, PointsTheClientSettingsAtTheGateway)
{
    ASSERT_GT(Gateway().Port(), 0);
    EXPECT_EQ(Config::ServiceURL(), Gateway().BaseURL());
    EXPECT_EQ(Config::PublicIPPageURL(), Gateway().BaseURL() + "/outside/myip/");
    EXPECT_EQ(Config::IPInfoPageURL(), Gateway().BaseURL() + "/outside/ipinfo/");
    EXPECT_EQ(Config::UpdatePublicKey(), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
}

TEST_F(GatewayHarnessTest, ControlSettingsAndRecords)
{
    const QJsonObject settings = Gateway().SetSettings({{"server_flags", 0x105}, {"ip_info_wait", 0}});
    EXPECT_EQ(settings.value("server_flags").toInt(), 0x105);
    EXPECT_EQ(settings.value("ip_info_wait").toInt(), 0);
    EXPECT_TRUE(Gateway().Requests().isEmpty());

    // A text that is no request is still answered through SOAP, with the malformed status.
    QByteArray reply;
    EXPECT_EQ(Gateway().Send("not a request", &reply).status, 200);
    EXPECT_EQ(reply, "C0020");
    const QJsonArray requests = Gateway().Requests();
    // This is an ASSERT because the next line indexes the first record.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].toObject().value("status").toInt(), 20);

    // A queued directive answers the next call, and then it is used up.
    Gateway().Next({{"status", 9}, {"letter", "E"}});
    Gateway().Send("anything", &reply);
    EXPECT_EQ(reply, "E0009");
    // The directive went with the previous call, so the same kind of text gets the malformed
    // status again.
    Gateway().Send("anything", &reply);
    EXPECT_EQ(reply, "C0020");

    Gateway().Reset();
    EXPECT_TRUE(Gateway().Requests().isEmpty());
    // An empty object changes no setting, so this call reads back what Reset restored: 0x7F in
    // place of 0x105.
    EXPECT_EQ(Gateway().SetSettings({}).value("server_flags").toInt(), 0x7F);
}

TEST_F(GatewayHarnessTest, ControlRefusalsThrow)
{
    EXPECT_THROW(Gateway().Next({{"no_such_directive", true}}), std::runtime_error);
    EXPECT_THROW(Gateway().Control("GET", "no_such_call"), std::runtime_error);
}

TEST_F(GatewayHarnessTest, OutsidePagesAndUpdate)
{
    Gateway().SetOutside({{"public_ip", "198.51.100.23"}, {"ip_info", QJsonObject{{"country", "IE"}}}});
    const auto myip = Gateway().Get("/outside/myip/");
    ASSERT_EQ(myip.status, 200);
    const qsizetype h1 = myip.body.indexOf("<h1>") + 4;
    const QByteArray heading = myip.body.mid(h1, myip.body.indexOf("</h1>") - h1);
    // The cut at 11 drops a lead-in as long as "Your IP is ", which leaves the address.
    EXPECT_EQ(heading.mid(11).trimmed(), "198.51.100.23");

    const auto info = Gateway().Get("/outside/ipinfo/");
    ASSERT_EQ(info.status, 200);
    EXPECT_TRUE(info.body.toLower().contains("<td>country:</td><td>ie</td>"));

    const auto file = Gateway().Get("/gate/update/download.upd");
    const auto sig = Gateway().Get("/gate/update/download.upd.sig");
    EXPECT_EQ(file.status, 200);
    EXPECT_FALSE(file.body.isEmpty());
    EXPECT_EQ(sig.status, 200);
    // A raw Ed25519 signature is 64 bytes; written in hex it would be 128.
    EXPECT_EQ(sig.body.size(), 64);
    EXPECT_EQ(Gateway().Get("/no/such/page").status, 404);
}

TEST(GatewayHarness, StopPutsTheEnvironmentBack)
{
    const QByteArray before = Config::ServiceURL();
    {
        // The inner scope ends the gateway's life before the last check, since its destruction is
        // what restores the setting.
        TestGateway gateway;
        gateway.Start();
        EXPECT_NE(Config::ServiceURL(), before);
    }
    EXPECT_EQ(Config::ServiceURL(), before);
}

TEST(CoreTestEnvironment, EveryVariableTheBuildSetsArrives)
{
    ExpectTheBuildsTestEnvironment();
}

// ---- a test that ends abruptly takes its gateway with it ----

// Set in the runs of its own executable that the test below makes: how that run ends.
constexpr char kEndVariable[] = "KESTRANO_HARNESS_END";

// Gone, or a zombie nobody has reaped yet.
bool Ended(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype name = text.lastIndexOf(')');
    return name >= 0 && text.mid(name + 2, 1) == "Z";
}

TEST(GatewayHarness, TheGatewayEndsWithTheTestThatStartedIt)
{
    const QByteArray how = qgetenv(kEndVariable);
    if (!how.isEmpty()) {
        // The test run that ends abruptly: nothing stops its gateway.
        TestGateway gateway;
        gateway.Start();
        std::printf("GATEWAY %lld\n", static_cast<long long>(gateway.ProcessId()));
        std::fflush(stdout);
        if (how == "abort")
            std::abort();
        if (how == "kill")
            ::raise(SIGKILL);
        ::_exit(3);
    }

    struct TCase {
        const char* how;
        QProcess::ExitStatus status;
    };
    const TCase cases[] = {{"abort", QProcess::CrashExit}, {"kill", QProcess::CrashExit}, {"exit", QProcess::NormalExit}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.how);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kEndVariable), QString::fromLatin1(c.how));
        run.setProcessEnvironment(environment);
        run.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=GatewayHarness.TheGatewayEndsWithTheTestThatStartedIt")});
        ASSERT_TRUE(run.waitForFinished(120000));
        EXPECT_EQ(run.exitStatus(), c.status);
        qint64 pid = 0;
        for (const QByteArray& line : run.readAllStandardOutput().split('\n'))
            if (line.startsWith("GATEWAY "))
                pid = line.mid(8).toLongLong();
        ASSERT_GT(pid, 0) << "the run started no gateway";
        const bool ended = RunUntil([pid] { return Ended(pid); }, std::chrono::seconds(30));
        if (!ended)
            ::kill(pid_t(pid), SIGKILL);
        EXPECT_TRUE(ended) << "the gateway outlived the test that started it";
    }
}

}  // namespace
