#include "uqzEnvironment.h"
#include "uqzProduct.h"
#include "uqzStrings.h"

#include "support_fixtures.h"
#include "support_listener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {
bool Matches(const QByteArray& text, const char* pattern)
{
    // Latin-1 keeps the adapter separator (byte 0x92) one character.
    const QRegularExpression re(QString::fromLatin1(pattern));
    return re.match(QString::fromLatin1(text)).hasMatch();
}

// A tiny HTTP/1.0-style server on 127.0.0.1: one response per connection, then close.
class TPageServer {
public:
    struct TPage {
        int status;
        QByteArray body;
        QByteArray location = {};  // a redirect's target
    };

    // Port 0 makes the kernel pick a free port, which getsockname then reads back. The socket
    // listens before the thread starts, so a request sent straight after construction waits in the
    // queue instead of being refused.
    explicit TPageServer(std::map<std::string, TPage> pages) : pages_(std::move(pages))
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 16) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // The listening socket is closed only after the join, so Run never polls a descriptor that has
    // been closed.
    ~TPageServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    QByteArray Url(const char* path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(port_) + path;
    }
    int Requests() const { return requests_; }

private:
    void Run()
    {
        while (!stop_) {
            // The 50 ms limit lets an idle server notice stop_ soon; a wait without limit would
            // leave the destructor's join hanging.
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0)
                continue;
            Serve(c);
            ::close(c);
        }
    }
    void Serve(int c)
    {
        QByteArray request;
        char buf[2048];
        // The request may come in pieces, so reading goes on until the blank line that ends the
        // headers. Each early return leaves closing the connection to Run.
        while (!request.contains("\r\n\r\n")) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, n);
        }
        ++requests_;
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const std::string path = words.size() > 1 ? words[1].toStdString() : std::string();
        const auto it = pages_.find(path);
        const TPage page = it != pages_.end() ? it->second : TPage{404, "<h1>Not found: 0.0.0.0</h1>"};
        const QByteArray location = page.location.isEmpty() ? QByteArray() : "\r\nLocation: " + page.location;
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(page.status) +
                                 (page.status == 200 ? " OK" : " Failed") + location +
                                 "\r\nContent-Type: text/html\r\nContent-Length: " +
                                 QByteArray::number(page.body.size()) + "\r\nConnection: close\r\n\r\n" +
                                 page.body;
        // send may accept only part of the reply, so the loop goes on from what is left.
        // MSG_NOSIGNAL turns a connection closed by the client into an error return instead of a
        // SIGPIPE that would end the test program.
        for (qsizetype sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(c, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }

    std::map<std::string, TPage> pages_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// A local port that nobody listens on.
QByteArray RefusingUrl()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return "http://127.0.0.1:" + QByteArray::number(ntohs(a.sin_port)) + "/";
}

TStringArray IPInfoRow(const QByteArray& packed)
{
    TStringMultiArray table;
    TSplice::Unpack(packed, table);
    // A function that returns a value cannot use ASSERT, so a wrong row count is only recorded
    // here, and value(0) gives an empty row when there is none.
    EXPECT_EQ(table.size(), 1);
    return table.value(0);
}

const TStringArray kFixtureRow{"203.0.113.45", "United Kingdom", "England", "London",
                               "51.5074", "-0.1278", "Example Telecom plc", "Example Networks Ltd"};

class OutsidePages : public ::testing::Test {
protected:
    static QByteArray Without(const char* name, const char* what, const char* instead)
    {
        return ReadFixture(name).replace(what, instead);
    }
    void Point(const QByteArray& ipUrl, const QByteArray& infoUrl)
    {
        ::setenv("KESTRANO_PUBLICIPPAGEURL", ipUrl.constData(), 1);
        ::setenv("KESTRANO_IPINFOPAGEURL", infoUrl.constData(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("KESTRANO_PUBLICIPPAGEURL");
        ::unsetenv("KESTRANO_IPINFOPAGEURL");
    }

    TPageServer server{{
        {"/myip/", {200, ReadFixture("myip.html")}},
        {"/ipinfo/", {200, ReadFixture("ipinfo.html")}},
        {"/myip-noheading/", {200, Without("myip.html", "H1", "h2")}},
        {"/ipinfo-nolatitude/", {200, Without("ipinfo.html", "Latitude:", "Lat.")}},
        {"/ipinfo-once/", {200, Without("ipinfo.html", "<label for=\"q\">IP Address:</label>", "")}},
        {"/ipinfo-shouting/", {200, ReadFixture("ipinfo.html").toUpper()}},
        {"/broken/", {500, ReadFixture("ipinfo.html")}},
        // Redirects that name nowhere to go, with a page that would read well.
        {"/myip-moved/", {302, ReadFixture("myip.html")}},
        {"/ipinfo-moved/", {301, ReadFixture("ipinfo.html")}},
    }};
};
}

TEST_F(OutsidePages, ReadsBothPages)
{
    Point(server.Url("/myip/"), server.Url("/ipinfo/"));
    EXPECT_EQ(TEnvironment::GetPublicIP(), QByteArray("203.0.113.45"));
    const QByteArray info = TEnvironment::GetIPInfo();
    ASSERT_TRUE(info.startsWith('P'));
    EXPECT_EQ(IPInfoRow(info), kFixtureRow);

    // The markers are found in either case, but the cells keep the page's own writing: London
    // comes back as LONDON.
    Point(server.Url("/myip/"), server.Url("/ipinfo-shouting/"));
    TStringArray upper;
    for (const QByteArray& cell : kFixtureRow)
        upper.append(cell.toUpper());
    EXPECT_EQ(IPInfoRow(TEnvironment::GetIPInfo()), upper);
}

TEST_F(OutsidePages, FailuresGiveEmptyResults)
{
    struct Case {
        QByteArray ipUrl, infoUrl;
    };
    const QByteArray refused = RefusingUrl();
    const Case cases[] = {
        {refused, refused},
        {server.Url("/missing/"), server.Url("/missing/")},  // 404
        {server.Url("/broken/"), server.Url("/broken/")},    // 500 with a well-formed body
        {server.Url("/myip-moved/"), server.Url("/ipinfo-moved/")},   // 3xx without a Location
        {server.Url("/myip-noheading/"), server.Url("/ipinfo-nolatitude/")},
        {"", ""},
        {"file:///etc/hostname", "ftp://127.0.0.1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ipUrl.toStdString());
        Point(c.ipUrl, c.infoUrl);
        EXPECT_EQ(TEnvironment::GetPublicIP(), QByteArray());
        EXPECT_EQ(TEnvironment::GetIPInfo(), QByteArray());
    }
}

TEST_F(OutsidePages, PlainHttpOffThisMachineIsNeverReached)
{
    TOutsideListener outside;
    if (!outside.Valid())
        GTEST_SKIP() << "this machine has no address but loopback";
    // Redirects are followed on this machine, and each address on the way is judged.
    TPageServer hops{{
        {"/here/", {302, "", "/myip/"}},
        {"/myip/", {200, ReadFixture("myip.html")}},
        {"/away/", {302, "", outside.URL("http", "/myip/")}},
        {"/ipinfo-away/", {301, "", outside.URL("http", "/ipinfo/")}},
    }};
    Point(hops.Url("/here/"), hops.Url("/ipinfo-away/"));
    EXPECT_EQ(TEnvironment::GetPublicIP(), QByteArray("203.0.113.45"));
    EXPECT_EQ(TEnvironment::GetIPInfo(), QByteArray());

    Point(hops.Url("/away/"), outside.URL("http", "/ipinfo/"));
    EXPECT_EQ(TEnvironment::GetPublicIP(), QByteArray());
    EXPECT_EQ(TEnvironment::GetIPInfo(), QByteArray());
    // Zero connections shows that an address is judged before it is contacted, not after a reply.
    EXPECT_EQ(outside.Connections(), 0);
    // Two for /here/ and the /myip/ it leads to, one for /ipinfo-away/ and one for /away/; the
    // last URL goes straight outside and never asks this server.
    EXPECT_EQ(hops.Requests(), 4);
}

TEST_F(OutsidePages, AddressNamedOnlyOnceGivesNothing)
{
    // The second "ip address:" is missing: the read cannot place the row and gives nothing.
    Point(server.Url("/myip/"), server.Url("/ipinfo-once/"));
    EXPECT_EQ(TEnvironment::GetIPInfo(), QByteArray());
}

TEST(PageReaders, HeadingLeadIn)
{
    struct Case {
        const char* page;
        const char* address;
    };
    // The lead-ins "Your IP is" and "Current IP" are both eleven characters with the closing
    // space. A heading shorter than that gives nothing, blanks after the address are trimmed, and
    // h1 counts in either case, but h2 does not.
    const Case cases[] = {
        {"<html><h1>Your IP is 198.51.100.7</h1></html>", "198.51.100.7"},
        {"<H1>Current IP 198.51.100.7 \t\r\n</H1>", "198.51.100.7"},
        {"<h1>Short</h1>", ""},
        {"<h2>Your IP is 198.51.100.7</h2>", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(TEnvironment::ReadPublicIP(c.page), QByteArray(c.address));
    }
}

TEST(MachineFacts, Figures)
{
    for (const QByteArray& figure : {TEnvironment::GetMemoryMB(), TEnvironment::GetDiskFreeGB(),
                                     TEnvironment::GetDiskSizeGB()}) {
        SCOPED_TRACE(figure.toStdString());
        EXPECT_TRUE(Matches(figure, "^\\d+\\.\\d$"));
    }
    EXPECT_GT(TEnvironment::GetMemoryMB().toDouble(), 0.0);
    EXPECT_GT(TEnvironment::GetDiskSizeGB().toDouble(), 0.0);
    EXPECT_LE(TEnvironment::GetDiskFreeGB().toDouble(), TEnvironment::GetDiskSizeGB().toDouble());

    const QByteArray cpu = TEnvironment::GetCPUSpeed();
    EXPECT_TRUE(Matches(cpu, "^\\d+\\.\\d$")) << cpu.toStdString();
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_GT(cpu.toDouble(), 0.0);
#endif
}

TEST(MachineFacts, NamesAndSystem)
{
    const QByteArray computer = TEnvironment::GetComputerName();
    EXPECT_FALSE(computer.isEmpty());
    EXPECT_LE(computer.size(), 15);
    EXPECT_FALSE(computer.contains('.'));
    // Linux reports (none) when no domain name is set; that placeholder must not come out as a
    // workgroup.
    EXPECT_NE(TEnvironment::GetWorkgroup(), QByteArray("(none)"));

    const QByteArray os = TEnvironment::GetOSVersion();
    EXPECT_TRUE(Matches(os, "^[^\\s].*  \\(\\d+\\.\\d+\\.\\d+ [^()]*\\)$")) << os.toStdString();
}

TEST(MachineFacts, DeveloperWorkgroup)
{
    // ProductPrefix is filled in here, so this must come before the comparisons. Only the exact
    // prefix is accepted: lower case, a trailing space or an empty text fails.
    InitializeProductConstants();
    EXPECT_TRUE(TEnvironment::IsDeveloperWorkgroup(ProductPrefix.toUtf8()));
    EXPECT_FALSE(TEnvironment::IsDeveloperWorkgroup(ProductPrefix.toLower().toUtf8()));
    EXPECT_FALSE(TEnvironment::IsDeveloperWorkgroup(ProductPrefix.toUtf8() + ' '));
    EXPECT_FALSE(TEnvironment::IsDeveloperWorkgroup(""));
    EXPECT_EQ(TEnvironment::IsDeveloperWorkgroup(),
              TEnvironment::IsDeveloperWorkgroup(TEnvironment::GetWorkgroup()));
}

TEST(MachineFacts, ColourCount)
{
    // The count is 2 to the power of the colour depth. Without a hook the depth is 24, giving
    // 16777216; 32 gives 4294967296, one more than an unsigned 32-bit integer holds.
    EXPECT_EQ(TEnvironment::GetColourCount(), QByteArray("16777216"));
    TEnvironment::SetColourDepthHook([] { return 32; });
    EXPECT_EQ(TEnvironment::GetColourCount(), QByteArray("4294967296"));
    TEnvironment::SetColourDepthHook([] { return 16; });
    EXPECT_EQ(TEnvironment::GetColourCount(), QByteArray("65536"));
    // The hook is global, so it is removed for the tests that follow.
    TEnvironment::SetColourDepthHook(nullptr);
    EXPECT_EQ(TEnvironment::GetColourCount(), QByteArray("16777216"));
}

TEST(MachineFacts, VolumeSerials)
{
    struct Case {
        const char* uuid;
        const char* serial;
    };
    // The result is eight upper-case hex digits or nothing. The dashed long form gives its first
    // eight, the sixteen-digit form its last eight, and a short one is padded on the left: beef
    // becomes 0000BEEF. Text that is not hex gives an empty serial.
    const Case cases[] = {
        {"1a2b-3c4d", "1A2B3C4D"},                             // FAT
        {"01D9A1B2C3D4E5F6", "C3D4E5F6"},                      // NTFS: the low half
        {"3f1c2a9e-7b44-4c1e-9a0d-2b6f8e1d5c70", "3F1C2A9E"},  // ext4, btrfs, xfs
        {"beef", "0000BEEF"},
        {"", ""},
        {"not-a-uuid", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEnvironment::SerialFromUUID(c.uuid), QByteArray(c.serial)) << c.uuid;

    TStringArray serials{"stale"};
    TEnvironment::GetFixedDriveSerials(serials);
    for (const QByteArray& s : serials)
        EXPECT_TRUE(s.isEmpty() || Matches(s, "^[0-9A-F]{8}$")) << s.toStdString();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Serials are listed from drive C: C is index 0 and D is 1, while A and B come out as -2
        // and -1 and have none. A drive without a known serial keeps an empty entry, so later
        // letters do not shift.
        const int index = letter - 'C';
        const QByteArray expected = index >= 0 && index < serials.size() ? serials[index] : QByteArray();
        EXPECT_EQ(TEnvironment::GetVolumeSerial(letter), expected) << letter;
    }
}

TEST(MachineFacts, Adapters)
{
    const char sep = TEnvironment::AdapterSeparator;
    EXPECT_EQ(TEnvironment::AdapterText("10.0.0.5", QByteArray::fromHex("001a2b3c4d5e")),
              QByteArray("10.0.0.5") + sep + "00-1A-2B-3C-4D-5E" + sep);
    // Without a hardware address both separators stay, so the text still splits into the same
    // fields.
    EXPECT_EQ(TEnvironment::AdapterText("10.0.0.6", {}), QByteArray("10.0.0.6") + sep + sep);
    EXPECT_EQ(quint8(sep), 146);

    TStringArray adapters{"stale"};
    TEnvironment::GetAdapters(adapters);
    for (const QByteArray& a : adapters)
        EXPECT_TRUE(Matches(a, "^\\d{1,3}(\\.\\d{1,3}){3}\\x{92}([0-9A-F]{2}(-[0-9A-F]{2})*)?\\x{92}$"))
            << a.toStdString();
    EXPECT_FALSE(adapters.contains("stale"));
}

class ShellFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The optional keeps an unset variable apart from an empty one, so TearDown can restore
        // either. XDG_CONFIG_HOME is moved too, because the user-dirs file there can name another
        // desktop folder.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* v = std::getenv(name);
            saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        ::setenv("XDG_DATA_HOME", (home.path() + "/share").toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir home;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(ShellFolders, Folders)
{
    // Kinds 0 and 2 have a folder, returned with a closing slash; the other numbers tried, a
    // negative one among them, give an empty string.
    EXPECT_EQ(TEnvironment::GetShellFolder(0), home.path() + "/Desktop/");
    EXPECT_EQ(TEnvironment::GetShellFolder(2), home.path() + "/share/applications/");
    EXPECT_EQ(TEnvironment::GetShellFolder(1), QString());
    EXPECT_EQ(TEnvironment::GetShellFolder(3), QString());
    EXPECT_EQ(TEnvironment::GetShellFolder(-1), QString());
}

TEST_F(ShellFolders, ShortcutIsMadeOnceAndQuoted)
{
    const QString program = QStringLiteral("/opt/my apps/kestrano.bin");
    // The applications folder does not exist yet in the new home, so this call has to make it. The
    // shortcut is named after the program file without its extension: kestrano.bin gives
    // kestrano.desktop.
    TEnvironment::CreateShortcut(2, program);
    const QString path = home.path() + "/share/applications/kestrano.desktop";
    const QByteArray entry = Read(path);
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nName=kestrano\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/my apps/kestrano.bin\"\n")) << entry.toStdString();
    EXPECT_TRUE(QFileInfo(path).isExecutable());

    // A second shortcut for the same name leaves the first one as it is.
    TEnvironment::CreateShortcut(2, QStringLiteral("/elsewhere/kestrano.exe"));
    EXPECT_EQ(Read(path), entry);

    // Kind 3 and SendTo have no folder: nothing is written anywhere.
    TEnvironment::CreateShortcut(3, program);
    TEnvironment::CreateShortcut(1, program);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"share"});

    // The desktop folder is used as it is, not made.
    TEnvironment::CreateShortcut(0, program);
    EXPECT_FALSE(QFile::exists(home.path() + "/Desktop/kestrano.desktop"));
    ASSERT_TRUE(QDir(home.path()).mkdir("Desktop"));
    TEnvironment::CreateShortcut(0, program);
    EXPECT_EQ(Read(home.path() + "/Desktop/kestrano.desktop"), entry);
}

TEST(DesktopEntry, ExecQuoting)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // Two rounds of escaping apply. Exec quoting puts a backslash before a quote, backtick, dollar
    // or backslash, and the desktop file's string rules then double each backslash: a dollar ends
    // up with two before it, and one backslash becomes four. A percent sign is doubled because a
    // single one starts a field code.
    const Case cases[] = {
        {"/usr/bin/kestrano", R"("/usr/bin/kestrano")"},
        {"/a b/c", R"("/a b/c")"},
        {R"(/x"y)", R"("/x\\"y")"},
        {"/$HOME/`id`", R"("/\\$HOME/\\`id\\`")"},
        {R"(/back\slash)", R"("/back\\\\slash")"},
        {"/100%/p", R"("/100%%/p")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEnvironment::DesktopEntryExec(QString::fromUtf8(c.path)), QByteArray(c.exec)) << c.path;
}
