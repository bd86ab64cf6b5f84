// The client program as a session manager or a script starts it: its exit status.
#include "support_gateway.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ProgramTest : public GatewayTest {};

TEST_F(ProgramTest, AFatalStopEndsTheProgramWithAFailureStatus)
{
    // The strict level without the geolocation stops the start-up silently: no message box
    // waits for a person, and the program ends by itself.
    Gateway().SetSettings({{"ip_info_level", 3}, {"ip_info_wait", 200}});
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // Nothing listens there: the geolocation never arrives.
    env.insert(QStringLiteral("KESTRANO_IPINFOPAGEURL"), QStringLiteral("http://127.0.0.1:1/"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral(KESTRANO_BINARY_DIR "/app/kestrano"), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    const bool ended = client.waitForFinished(60000);
    if (!ended)
        client.kill();
    ASSERT_TRUE(ended) << client.readAll().toStdString();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(client.exitCode(), 0) << client.readAll().toStdString();
    // The gateway saw the start-up's hello: the stop came after the connection was made.
    bool hello = false;
    for (const QJsonValue& r : Gateway().Requests())
        hello = hello || r.toObject().value("type").toString() == QLatin1String("hello");
    EXPECT_TRUE(hello);
}

// Started as root without the setting that turns the web engine's sandbox off, the engine
// would end the program as soon as it loads. The program says why instead, and goes on.
TEST_F(ProgramTest, AsRootWithTheSandboxOnTheProgramSaysWhyItHasNoPagesAndGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral(KESTRANO_BINARY_DIR "/app/kestrano"), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    QByteArray output;
    // The message comes once the window has painted, where the engine would have loaded.
    for (int waited = 0; waited < 60 && !output.contains("normal user") && client.state() == QProcess::Running; ++waited)
        if (client.waitForReadyRead(1000))
            output += client.readAll();
    const bool running = client.state() == QProcess::Running;
    client.kill();
    client.waitForFinished(10000);
    output += client.readAll();
    EXPECT_TRUE(output.contains("is running as root, where its web engine does not start")) << output.toStdString();
    EXPECT_FALSE(output.contains("Running as root without --no-sandbox")) << output.toStdString();
    EXPECT_TRUE(running) << "the program ended: " << output.toStdString();
}

// libcurl and its many libraries would cost every start before main; the program loads it
// beside the window instead, and the hello above went through that load.
TEST(ProgramStart, LibcurlIsNotAmongTheLibrariesLoadedWithTheProgram)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(KESTRANO_BINARY_DIR "/app/kestrano")});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    const QByteArray dynamic = readelf.readAllStandardOutput();
    ASSERT_TRUE(dynamic.contains("(NEEDED)")) << dynamic.toStdString();
    EXPECT_TRUE(dynamic.contains("libQt6Core"));
    EXPECT_FALSE(dynamic.contains("libcurl")) << dynamic.toStdString();
}

}  // namespace
