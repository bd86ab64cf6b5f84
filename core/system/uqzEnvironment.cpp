#include "uqzEnvironment.h"

#include "uqzConfig.h"
#include "uqzParser.h"
#include "uqzStrings.h"
#include "uqzTransport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "uqzCurl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <arpa/inet.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
// Guards the cycle counter read in GetCPUSpeed; on other processors that method reports "0.0".
#define KESTRANO_HAVE_TSC 1
#endif

namespace {

// One decimal and a point whatever the locale: 7823.46 gives "7823.5".
QByteArray Figure(double value)
{
    return QByteArray::number(value, 'f', 1);
}

// ---- the outside pages ----

constexpr long kConnectTimeoutS = 10;
constexpr long kTotalTimeoutS = 30;
constexpr qsizetype kMaxPageBytes = 8 * 1024 * 1024;

size_t CollectBody(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    // Tested before the append, so the body never grows past the limit. Any count other than n
    // tells curl that the write failed, and the transfer ends with an error.
    if (body->size() + qsizetype(n) > kMaxPageBytes)
        return 0;  // makes curl give up: no sensible page is this large
    body->append(data, qsizetype(n));
    return n;
}

constexpr int kMaxRedirects = 5;

// A plain GET; nullopt on any failure, an HTTP error status and a redirect without a target
// included. Redirects are followed by hand, so that every address on the way passes the
// transport rule.
std::optional<QByteArray> FetchPage(const QByteArray& url)
{
    if (url.isEmpty())
        return std::nullopt;
    std::unique_ptr<CURL, decltype(&Curl::easy_cleanup)> handle(Curl::easy_init(), &Curl::easy_cleanup);
    CURL* curl = handle.get();
    if (!curl)
        return std::nullopt;
    // The time-out covers the whole read, redirects included.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTotalTimeoutS);
    QByteArray address = url;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        QByteArray body;
        if (!SetTransferURL(curl, address).isEmpty())
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        Curl::easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
        Curl::easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
        Curl::easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        Curl::easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        Curl::easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
        Curl::easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        if (Curl::easy_perform(curl) != CURLE_OK)
            return std::nullopt;
        long status = 0;
        Curl::easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        char* next = nullptr;
        Curl::easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
        if (status < 300 || status >= 400)
            return body;
        // A redirect's body is no page; one that names nowhere to go has failed.
        if (!next || !*next)
            return std::nullopt;
        address = QByteArray(next);
    }
    return std::nullopt;
}

// Blanks and control characters off both ends.
QByteArray TrimControls(const QByteArray& s)
{
    // The casts to quint8 keep bytes above 127, as in UTF-8 text, from comparing as negative and
    // being trimmed. For a text of blanks only, b reaches e and the result is empty.
    qsizetype b = 0, e = s.size();
    while (b < e && quint8(s[b]) <= 32)
        ++b;
    while (e > b && quint8(s[e - 1]) <= 32)
        --e;
    return s.mid(b, e - b);
}

// Moves to the label and then to the text run after it; false when either is missing.
bool StepToValue(TParser& parser, const QByteArray& label)
{
    // The search goes on from the parser's present position, so labels have to be asked for in the
    // order the page has them.
    TParser::SetMarks(parser.Marks, label);
    return parser.FindMark(parser.Marks, true) && parser.NextTag();
}

// Fetches the page and reads it; nothing raises out of here.
QByteArray ReadOutsidePage(const QByteArray& url, QByteArray (*reader)(const QByteArray&))
{
    try {
        const auto page = FetchPage(url);
        // A failed fetch and a page the reader cannot make sense of both come out empty; callers
        // cannot tell them apart.
        return page ? reader(*page) : QByteArray();
    } catch (...) {
        return {};
    }
}

// ---- fixed drives ----

struct TDrive {
    QByteArray mountPoint;
    dev_t device = 0;
};

// Mount points in /proc/self/mountinfo write blanks, tabs, newlines and backslashes as \ooo.
QByteArray UnescapeMountField(const QByteArray& s)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash; otherwise it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const QByteArray digits = s.mid(i + 1, 3);
            bool ok = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
            const int v = ok ? digits.toInt(&ok, 8) : 0;
            // Three octal digits reach 511, but only values up to 255 fit a byte: "\040" becomes a
            // blank, while "\400" (256) stays as written.
            if (ok && v < 256) {
                out.append(char(v));
                // Skips the digits; the loop's own step passes the backslash.
                i += 3;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

QByteArray ReadSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // At most 1 MiB is taken. A file that cannot be opened looks the same to callers as an empty
    // one.
    return f.read(1 << 20);
}

bool IsRemovable(dev_t device)
{
    // The entry is a link into the device tree. For a partition it ends in a directory inside its
    // disk's, which is why "../removable" below finds the disk's flag. A flag that cannot be read
    // at all counts as not removable.
    const QString base = QStringLiteral("/sys/dev/block/%1:%2/").arg(major(device)).arg(minor(device));
    QByteArray flag = ReadSmallFile(base + QLatin1String("removable")).trimmed();
    if (flag.isEmpty())  // a partition: the flag sits on its disk
        flag = ReadSmallFile(base + QLatin1String("../removable")).trimmed();
    return flag == "1";
}

// The mounted local disk filesystems, one per device, ordered by mount point.
QList<TDrive> FixedDrives()
{
    const QList<QByteArray> lines = ReadSmallFile(QStringLiteral("/proc/self/mountinfo")).split('\n');
    std::map<dev_t, QByteArray> byDevice;
    for (const QByteArray& line : lines) {
        // A varying number of optional fields stands before the dash, so the line is cut there and
        // each half counted from its own start. In "36 35 8:1 / /home rw shared:1 - ext4 /dev/sda1
        // rw" head[2] is "8:1", head[4] is "/home" and tail[1] is "/dev/sda1". Blanks inside a
        // field are escaped, so splitting on blanks keeps fields whole.
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0)
            continue;
        const QList<QByteArray> head = line.left(dash).split(' ');
        const QList<QByteArray> tail = line.mid(dash + 3).split(' ');
        if (head.size() < 5 || tail.size() < 2)
            continue;
        const QByteArray source = UnescapeMountField(tail[1]);
        // Drops proc, tmpfs, network shares and other mounts without a device node behind them.
        if (!source.startsWith("/dev/"))
            continue;
        const QList<QByteArray> mm = head[2].split(':');
        if (mm.size() != 2)
            continue;
        dev_t device = makedev(mm[0].toUInt(), mm[1].toUInt());
        struct stat st {};
        if (major(device) == 0) {  // btrfs and the like: the number is not the disk's
            if (::stat(source.constData(), &st) != 0 || !S_ISBLK(st.st_mode))
                continue;
            device = st.st_rdev;
        }
        // Loop images, RAM disks and optical drives are not fixed disks.
        const unsigned mj = major(device);
        if (mj == 7 || mj == 1 || mj == 11 || IsRemovable(device))
            continue;
        const QByteArray mountPoint = UnescapeMountField(head[4]);
        auto it = byDevice.find(device);
        // A device mounted several times keeps the mount point that sorts first: of "/srv/data"
        // and "/" it is "/".
        if (it == byDevice.end() || mountPoint < it->second)
            byDevice[device] = mountPoint;
    }
    QList<TDrive> drives;
    for (const auto& [device, mountPoint] : byDevice)
        drives.append({mountPoint, device});
    // The map runs by device number, but GetVolumeSerial and GetFixedDriveSerials take positions
    // as letters, so the order by mount point has to be made here. The root "/" sorts ahead of
    // every other path.
    std::sort(drives.begin(), drives.end(),
              [](const TDrive& a, const TDrive& b) { return a.mountPoint < b.mountPoint; });
    return drives;
}

QByteArray DriveSerial(const TDrive& drive)
{
    const QDir byUuid(QStringLiteral("/dev/disk/by-uuid"));
    // The entries are links to block devices, which QDir lists only when System is among the
    // filters.
    const QStringList names = byUuid.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        struct stat st {};
        // stat follows the link, so st_rdev is the number of the device itself and can be compared
        // with the drive's.
        if (::stat(QFile::encodeName(byUuid.filePath(name)).constData(), &st) == 0 &&
            S_ISBLK(st.st_mode) && st.st_rdev == drive.device)
            return TEnvironment::SerialFromUUID(name.toLatin1());
    }
    // No udev links: the filesystem id that statvfs reports (ext4 derives it from its UUID).
    struct statvfs vfs {};
    if (::statvfs(drive.mountPoint.constData(), &vfs) != 0 || vfs.f_fsid == 0)
        return {};
    // The low 32 bits as eight digits, the same form SerialFromUUID gives: 0x1a2b3c becomes
    // "001A2B3C".
    return QByteArray::number(quint32(vfs.f_fsid), 16).rightJustified(8, '0').toUpper();
}

// Null until SetColourDepthHook stores a function; atomic, so storing and reading may happen on
// different threads.
std::atomic<TEnvironment::TColourDepthFunc> colourDepthHook{nullptr};

// The value of KEY="value" or KEY=value in an os-release file.
QByteArray OsReleaseValue(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The equals sign belongs to the test: without it "VERSION" would also match a
        // "VERSION_ID" line. The first matching line wins.
        if (!line.startsWith(key + '='))
            continue;
        QByteArray v = line.mid(key.size() + 1);
        // The length test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        v.replace("\\\"", "\"");
        return v.trimmed();
    }
    return {};
}

}  // namespace

// ---- identity ----

QByteArray TEnvironment::GetWorkgroup()
{
    // Zeroed, and the call is told one byte less, so the text ends in a zero even if the name
    // fills the buffer.
    char name[256] = {};
    if (::getdomainname(name, sizeof name - 1) != 0)
        return {};
    const QByteArray domain(name);
    // "(none)" is what Linux reports when no domain name was set.
    return domain == "(none)" ? QByteArray() : domain;
}

QByteArray TEnvironment::GetComputerName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    QByteArray host(name);
    // Like a NetBIOS name: the first label, at most 15 characters.
    const qsizetype dot = host.indexOf('.');
    if (dot >= 0)
        host.truncate(dot);
    return host.left(15);
}

bool TEnvironment::IsDeveloperWorkgroup()
{
    return IsDeveloperWorkgroup(GetWorkgroup());
}

bool TEnvironment::IsDeveloperWorkgroup(const QByteArray& workgroup)
{
    // An unset domain never counts as a match; otherwise the comparison is exact, letter case
    // included.
    return !workgroup.isEmpty() && QString::fromUtf8(workgroup) == ProductPrefix;
}

// ---- figures ----

QByteArray TEnvironment::GetMemoryMB()
{
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return Figure(0);
    // totalram counts units of mem_unit bytes. Both are widened to double before multiplying, so
    // the product cannot overflow an integer.
    return Figure(double(info.totalram) * double(info.mem_unit) / 1048576.0);
}

QByteArray TEnvironment::GetCPUSpeed()
{
#ifdef KESTRANO_HAVE_TSC
    using namespace std::chrono;
    // Whole milliseconds of a clock that never runs backwards, so a change of the system time
    // cannot stretch or cut the measurement.
    const auto tick = [] {
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const auto t0 = tick();
    // Waits for the next millisecond to begin, so that the measured second starts on an edge and
    // not somewhere inside a tick.
    while (tick() == t0) {
    }
    const double c0 = double(__rdtsc());
    // Spins for a full second: the calling thread is blocked and keeps a core busy for that time.
    while (tick() < t0 + 1000) {
    }
    const double c1 = double(__rdtsc());
    // Cycles in one second divided by a million give MHz: 2400000000 cycles read "2400.0".
    return Figure((c1 - c0) / 1000000.0);
#else
    return Figure(0);
#endif
}

QByteArray TEnvironment::GetDiskFreeGB()
{
    struct statvfs vfs {};
    if (::statvfs(".", &vfs) != 0)
        return Figure(0);
    // f_bavail leaves out the blocks reserved for root. The figure is for the filesystem of the
    // current directory, so it changes when the process moves to another one.
    return Figure(double(vfs.f_bavail) * double(vfs.f_frsize) / 1073741824.0);
}

QByteArray TEnvironment::GetDiskSizeGB()
{
    struct statvfs vfs {};
    if (::statvfs(".", &vfs) != 0)
        return Figure(0);
    return Figure(double(vfs.f_blocks) * double(vfs.f_frsize) / 1073741824.0);
}

// ---- volumes ----

QByteArray TEnvironment::SerialFromUUID(const QByteArray& uuid)
{
    QByteArray hex;
    for (char c : uuid) {
        // Dashes are dropped and any other character that is no hex digit makes the whole id
        // unusable.
        if (QChar::fromLatin1(c).isDigit() || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            hex.append(c);
        else if (c != '-')
            return {};
    }
    hex = hex.toUpper();
    if (hex.isEmpty() || hex.size() > 32)
        return {};
    // "1A2B-3C4D" comes through as "1A2B3C4D"; shorter ids are filled with zeros on the left.
    if (hex.size() <= 8)
        return hex.rightJustified(8, '0');  // FAT and exFAT: the volume serial itself
    // "01D2A3B4C5D6E7F8" gives "C5D6E7F8".
    if (hex.size() == 16)
        return hex.right(8);  // NTFS: Windows shows the low 32 bits
    // For other lengths, such as the 32 digits of an ext4 UUID, the first eight stand for the
    // volume.
    return hex.left(8);
}

QByteArray TEnvironment::GetVolumeSerial(char letter)
{
    const char up = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    if (up < 'C' || up > 'Z')
        return {};
    const QList<TDrive> drives = FixedDrives();
    // C is the first drive in mount point order, so 'd' asks for index 1, the second. The drives
    // are read anew on each call, so mounting or unmounting a disk can shift the letters.
    const int index = up - 'C';
    return index < drives.size() ? DriveSerial(drives[index]) : QByteArray();
}

void TEnvironment::GetFixedDriveSerials(TStringArray& list)
{
    list.clear();
    const QList<TDrive> drives = FixedDrives();
    // C to Z leaves room for 24 drives. One without a serial still adds an empty text, so that
    // position n in the list keeps matching the nth letter from C.
    for (qsizetype i = 0; i < drives.size() && i < 'Z' - 'C' + 1; ++i)
        list.append(DriveSerial(drives[i]));
}

// ---- network adapters ----

QByteArray TEnvironment::AdapterText(const QByteArray& address, const QByteArray& hardware)
{
    QByteArray text = address;
    text.append(AdapterSeparator);
    // Bytes 00 1a 2b are written "00-1A-2B". Without a hardware address this part is empty, but
    // both separators remain.
    text.append(hardware.toHex('-').toUpper());
    text.append(AdapterSeparator);
    return text;
}

void TEnvironment::GetAdapters(TStringArray& list)
{
    list.clear();
    struct ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0)
        return;
    struct TAdapter {
        unsigned index = 0;
        QByteArray address;
        QByteArray hardware;
    };
    // getifaddrs returns a separate node for each address of an interface; keying by name gathers
    // them into one adapter.
    std::map<QByteArray, TAdapter> byName;
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_name || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        // Made before the address is looked at, so an interface without any address is listed too.
        TAdapter& adapter = byName[QByteArray(a->ifa_name)];
        adapter.index = ::if_nametoindex(a->ifa_name);
        if (!a->ifa_addr)
            continue;
        // Only the first IPv4 address of an adapter is kept; later ones are passed over.
        if (a->ifa_addr->sa_family == AF_INET && adapter.address.isEmpty()) {
            char dotted[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (::inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted))
                adapter.address = dotted;
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            // Some link types have hardware addresses longer than sll_addr; the cap keeps the copy
            // inside the field.
            const int n = std::min<int>(ll->sll_halen, int(sizeof ll->sll_addr));
            adapter.hardware = QByteArray(reinterpret_cast<const char*>(ll->sll_addr), n);
        }
    }
    ::freeifaddrs(all);

    QList<std::pair<QByteArray, TAdapter>> ordered(byName.begin(), byName.end());
    // The map runs by name; this puts the adapters in the kernel's index order. Equal indexes,
    // such as 0 for interfaces that vanished meanwhile, stay in name order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.second.index < b.second.index; });
    for (const auto& [name, adapter] : ordered) {
        QByteArray hardware = adapter.hardware;
        if (hardware.isEmpty()) {
            // No packet address from getifaddrs (some sandboxes): the one sysfs shows.
            const QByteArray sys = ReadSmallFile(QStringLiteral("/sys/class/net/%1/address")
                                                     .arg(QString::fromLocal8Bit(name))).trimmed();
            // If sysfs has no such file either, the result is empty and the adapter is still
            // reported.
            hardware = QByteArray::fromHex(QByteArray(sys).replace(':', ""));
        }
        // An adapter without an IPv4 address reports the null address, as Windows does.
        list.append(AdapterText(adapter.address.isEmpty() ? QByteArray("0.0.0.0") : adapter.address,
                                hardware));
    }
}

// ---- screen and system ----

void TEnvironment::SetColourDepthHook(TColourDepthFunc hook)
{
    colourDepthHook.store(hook);
}

QByteArray TEnvironment::GetColourCount()
{
    int bits = 24;
    // Loaded once into a local, so the function tested for null is the one called even if the hook
    // changes in between.
    if (const TColourDepthFunc hook = colourDepthHook.load())
        bits = hook();
    // A shift by 64 or more, or by a negative count, is undefined for a 64-bit value. The default
    // of 24 bits gives 16777216 colours.
    bits = std::clamp(bits, 0, 63);
    return QByteArray::number(quint64(1) << bits);
}

QByteArray TEnvironment::GetOSVersion()
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return {};
    QByteArray name;
    // The first file with any content decides, even if it has no usable name; the second is the
    // fallback location.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        const QByteArray text = ReadSmallFile(QString::fromLatin1(file));
        if (text.isEmpty())
            continue;
        name = OsReleaseValue(text, "NAME");
        const QByteArray version = OsReleaseValue(text, "VERSION_ID");
        if (!name.isEmpty() && !version.isEmpty())
            name += ' ' + version;
        // PRETTY_NAME serves only when NAME is missing. If that is missing too, the kernel's own
        // system name is used further down.
        if (name.isEmpty())
            name = OsReleaseValue(text, "PRETTY_NAME");
        break;
    }
    if (name.isEmpty())
        name = u.sysname;

    // The kernel release: three numbers, then what follows them as the service-pack text.
    const QByteArray release(u.release);
    // "6.1.0-18-amd64" gives 6, 1 and 0 and leaves "-18-amd64" for the pack. "6.8-rc1" stops at
    // the dash after 8, so the third number stays 0.
    int numbers[3] = {0, 0, 0};
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        qsizetype start = i;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9')
            ++i;
        numbers[k] = release.mid(start, i - start).toInt();
        // A dot is consumed only between the numbers; one after the third belongs to the rest.
        if (k < 2 && i < release.size() && release[i] == '.')
            ++i;
        else
            break;
    }
    QByteArray pack = release.mid(i);
    // Takes the joining characters off the front only: "-18-amd64" becomes "18-amd64".
    while (!pack.isEmpty() && (pack[0] == '-' || pack[0] == '.' || pack[0] == '+' || pack[0] == '_'))
        pack.remove(0, 1);

    return name + "  (" + QByteArray::number(numbers[0]) + '.' + QByteArray::number(numbers[1]) +
           '.' + QByteArray::number(numbers[2]) + ' ' + pack + ')';
}

// ---- the outside pages ----

QByteArray TEnvironment::ReadPublicIP(const QByteArray& page)
{
    TParser parser;
    parser.SetText(page);
    if (!StepToValue(parser, "h1"))
        return {};
    // The heading reads "Your IP is " (11 characters) and then the address.
    return TrimControls(parser.TagText().mid(11));
}

QByteArray TEnvironment::ReadIPInfo(const QByteArray& page)
{
    // Searched in this order from top to bottom, and the order is also that of the fields in the
    // table. The loop and the header both count eight, so a change here has to be made there as
    // well.
    static const char* const labels[] = {"ip address:", "country:", "state:", "city:",
                                         "latitude:", "longitude:", "isp:", "organization:"};
    TParser parser;
    parser.SetText(page);
    QByteArray table;
    for (int i = 0; i < 8; ++i) {
        const char* label = labels[i];
        // The page names the address once before the table: its value follows the second.
        if (i == 0 && !StepToValue(parser, label))
            return {};
        if (!StepToValue(parser, label))
            return {};  // a partial row would only make its readers fail
        TSplice::AppendField(table, TrimControls(parser.TagText()));
    }
    // Reached only with all eight fields present; the result is one row of eight.
    TSplice::WriteHeader(table, 1, 8);
    return table;
}

QByteArray TEnvironment::GetPublicIP()
{
    return ReadOutsidePage(Config::PublicIPPageURL(), ReadPublicIP);
}

QByteArray TEnvironment::GetIPInfo()
{
    return ReadOutsidePage(Config::IPInfoPageURL(), ReadIPInfo);
}

// ---- shell folders and the shortcut ----

QString TEnvironment::GetShellFolder(int kind)
{
    QString folder;
    switch (kind) {
    case 0:
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        break;
    case 2:
        folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        break;
    default:
        return {};  // 1 (SendTo) has no counterpart on a freedesktop system
    }
    // Qt returns an empty text when it cannot determine the location; adding a slash would turn
    // that into the root directory.
    if (folder.isEmpty())
        return {};
    // The closing slash is part of the result, and CreateShortcut appends the file name directly
    // to it.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QByteArray TEnvironment::DesktopEntryExec(const QString& path)
{
    // Quoted as one argument: inside the quotes '"', '`', '$' and '\' take a backslash;
    // '%' is doubled so that it is no field code.
    QByteArray arg;
    for (char c : path.toUtf8()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            arg.append('\\');
        if (c == '%')
            arg.append('%');
        arg.append(c);
    }
    // Then the value is a desktop-entry string, whose own escapes apply on top.
    QByteArray value;
    // A reader undoes the string escapes first and the quoting second, so they are applied in the
    // opposite order here. A '$' in the path becomes "\$" above and "\\$" in the value; a
    // backslash in the path ends up as four.
    for (char c : '"' + arg + '"') {
        switch (c) {
        case '\\': value.append("\\\\"); break;
        case '\n': value.append("\\n"); break;
        case '\t': value.append("\\t"); break;
        case '\r': value.append("\\r"); break;
        default: value.append(c);
        }
    }
    return value;
}

void TEnvironment::CreateShortcut(int kind, const QString& fileName)
{
    const QFileInfo target(fileName);
    // Only the last suffix is dropped: "tool.v2.bin" gives "tool.v2.desktop".
    const QString name = target.completeBaseName() + QStringLiteral(".desktop");
    const QString folder = GetShellFolder(kind);
    if (folder.isEmpty() || target.completeBaseName().isEmpty())
        return;
    if (kind == 2)
        QDir().mkpath(folder);  // the applications folder need not exist on a fresh account

    QByteArray entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=";
    // The file is read line by line, so a line break in the name would end the Name entry and
    // start another; such characters become blanks.
    for (char c : target.completeBaseName().toUtf8()) {
        if (c == '\\')
            entry.append("\\\\");
        else if (c == '\n' || c == '\r' || c == '\t')
            entry.append(' ');
        else
            entry.append(c);
    }
    entry += "\nExec=" + DesktopEntryExec(target.absoluteFilePath()) + "\nTerminal=false\n";

    // NewOnly: an existing shortcut is left untouched, even one made a moment ago.
    QFile file(folder + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    if (file.write(entry) != entry.size()) {
        // A partly written file must not stay, because the next call would take it for an existing
        // shortcut and leave it.
        file.remove();
        return;
    }
    // Closing writes out what is still buffered before the file is marked executable.
    file.close();
    // Desktop environments launch only entries marked executable.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
