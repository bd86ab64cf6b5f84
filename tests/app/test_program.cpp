// The client program as a session manager or a script starts it: its exit status.
#include "support_gateway.h"
#include "support_wait.h"
#include "uqzTerminate.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ProgramTest : public GatewayTest {
protected:
    // The client's environment: no display, the web engine allowed to run as root.
    static QProcessEnvironment ClientEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        return env;
    }
    // Runs the program until it ends by itself (killed after the bound), its output merged into
    // Output.
    void Run(const QString& program, const QProcessEnvironment& env, std::chrono::milliseconds bound)
    {
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(program, {});
        ASSERT_TRUE(client.waitForStarted(10000));
        const bool ended = client.waitForFinished(int(bound.count()));
        if (!ended)
            client.kill();
        output = client.readAll().toStdString();
        ASSERT_TRUE(ended) << output;
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit) << output;
    }

    QProcess client;
    std::string output;
};

TEST_F(ProgramTest, AFatalStopEndsTheProgramWithAFailureStatus)
{
    // The strict level without the geolocation stops the start-up silently: no message box
    // waits for a person, and the program ends by itself.
    Gateway().SetSettings({{"ip_info_level", 3}, {"ip_info_wait", 200}});
    QProcessEnvironment env = ClientEnvironment();
    // Nothing listens there: the geolocation never arrives.
    env.insert(QStringLiteral("KESTRANO_IPINFOPAGEURL"), QStringLiteral("http://127.0.0.1:1/"));
    ASSERT_NO_FATAL_FAILURE(Run(QStringLiteral(KESTRANO_BINARY_DIR "/app/kestrano"), env, std::chrono::seconds(60)));
    EXPECT_EQ(client.exitCode(), FatalExitStatus) << output;
    // The gateway saw the start-up's hello: the stop came after the connection was made.
    bool hello = false;
    for (const QJsonValue& r : Gateway().Requests())
        hello = hello || r.toObject().value("type").toString() == QLatin1String("hello");
    EXPECT_TRUE(hello);
}

// The member presses Upgrade: the program downloads the update, hands it to its script and
// ends as having done what it was asked; the new build then starts in its place.
TEST_F(ProgramTest, AGoodUpdateEndsTheProgramWithSuccess)
{
    // The program runs from a folder of its own, which the update may replace.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("kestrano"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRANO_PROGRAM), program));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRANO_WEB_MODULE),
                            dir.filePath(QFileInfo(QStringLiteral(KESTRANO_WEB_MODULE)).fileName())));

    const QByteArray next = ReadAll(QStringLiteral(KESTRANO_NEWER_BUILD));
    ASSERT_FALSE(next.isEmpty());
    const QJsonObject update = Gateway().SetUpdate(
        {{"key_hex", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"},
         {"file_hex", QString::fromLatin1(next.toHex())}});
    Gateway().SetSettings({{"upgrade_offered", 1}, {"ip_info_wait", 0}});

    QProcessEnvironment env = ClientEnvironment();
    env.insert(QStringLiteral("KESTRANO_UPDATEPUBLICKEY"), update.value("public_key_hex").toString());
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTRANO_PRESS_UPGRADE));
    // In a sanitizer build the preloaded module comes before the sanitizer's runtime, which
    // would refuse to start the program for it.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
    ASSERT_NO_FATAL_FAILURE(Run(program, env, std::chrono::seconds(120)));
    EXPECT_EQ(client.exitCode(), 0) << output;

    // The new build took the program's place and started.
    const QString mark = program + QStringLiteral(".started");
    EXPECT_TRUE(RunUntil([&] { return QFile::exists(mark); }, std::chrono::seconds(30)));
    EXPECT_EQ(ReadAll(program), next);
}

// Started as root without the setting that turns the web engine's sandbox off, the engine
// would end the program as soon as it loads. The program says why instead, and goes on.
TEST_F(ProgramTest, AsRootWithTheSandboxOnTheProgramSaysWhyItHasNoPagesAndGoesOn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    QProcessEnvironment env = ClientEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral(KESTRANO_BINARY_DIR "/app/kestrano"), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    QByteArray shown;
    // The message comes once the window has painted, where the engine would have loaded.
    for (int waited = 0; waited < 60 && !shown.contains("normal user") && client.state() == QProcess::Running; ++waited)
        if (client.waitForReadyRead(1000))
            shown += client.readAll();
    const bool running = client.state() == QProcess::Running;
    client.kill();
    client.waitForFinished(10000);
    shown += client.readAll();
    EXPECT_TRUE(shown.contains("is running as root, where its web engine does not start")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Running as root without --no-sandbox")) << shown.toStdString();
    EXPECT_TRUE(running) << "the program ended: " << shown.toStdString();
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
