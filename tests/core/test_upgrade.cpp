#include "uqzTerminate.h"
#include "uqzUpgrade.h"

#include "support_listener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

// ---- ELF files built by hand ----

struct TElfSpec {
    bool is64 = true;
    bool bigEndian = false;
    QByteArray owner = QByteArray("Kestrano", 9);  // with its terminating zero
    quint32 type = 1;
    // The length 10 counts the nine characters and the terminating zero, which the reader
    // requires: without it the version is not accepted.
    QByteArray desc = QByteArray("1.6.0.485", 10);
    bool gnuNoteFirst = true;  // another vendor's note before ours
};

// A growing byte buffer that writes integers in the byte order fixed at construction, so one
// builder serves both little-endian and big-endian files.
class TBytes {
public:
    explicit TBytes(bool big) : big_(big) {}
    void U(quint64 v, int width)
    {
        for (int i = 0; i < width; ++i) {
            // The shift picks the byte that belongs at position i. For the value 2 in two bytes,
            // little-endian shifts by 0 and then 8 and gives 02 00; big-endian shifts by 8 and
            // then 0 and gives 00 02. Bits beyond the width are dropped.
            const int shift = 8 * (big_ ? width - 1 - i : i);
            b += char((v >> shift) & 0xFF);
        }
    }
    // Pads relative to the start of the buffer. That agrees with file offsets because the notes
    // begin right after a header of 64 or 52 bytes, both multiples of four.
    void Pad4()
    {
        while (b.size() % 4)
            b += '\0';
    }
    QByteArray b;

private:
    bool big_;
};

// An ELF header, one note section and a section header table at the end (null + note).
QByteArray BuildElf(const TElfSpec& spec)
{
    // Address, offset and size fields are 8 bytes wide in a 64-bit file and 4 in a 32-bit one,
    // which is also why the header and section entry sizes differ. These sizes must match the
    // bytes written below, or the offsets would point to the wrong place.
    const int word = spec.is64 ? 8 : 4;
    const int ehsize = spec.is64 ? 64 : 52;
    const int shentsize = spec.is64 ? 64 : 40;

    TBytes notes(spec.bigEndian);
    if (spec.gnuNoteFirst) {
        // A note starts with the name length, the descriptor length and the type. This one has
        // name length 4, descriptor length 16 and type 1, the same type as ours, so a reader must
        // compare the owner as well and step over this note to reach the next.
        notes.U(4, 4);
        notes.U(16, 4);
        notes.U(1, 4);
        notes.b += QByteArray("GNU", 4);
        notes.b += QByteArray(16, '\x03');
    }
    // The lengths are recorded without padding, while the contents are padded to four bytes. With
    // the defaults the name counts 9 and the descriptor 10, but each takes up 12, so the whole
    // note is 12 + 12 + 12 = 36 bytes.
    notes.U(quint64(spec.owner.size()), 4);
    notes.U(quint64(spec.desc.size()), 4);
    notes.U(spec.type, 4);
    notes.b += spec.owner;
    notes.Pad4();
    notes.b += spec.desc;
    notes.Pad4();

    const quint64 notesAt = quint64(ehsize);
    // The section table follows the notes directly. For the default 64-bit file the notes take 32
    // + 36 = 68 bytes, so the table starts at 64 + 68 = 132 and the file ends at 132 + 2 * 64 =
    // 260.
    const quint64 shoff = notesAt + quint64(notes.b.size());

    TBytes f(spec.bigEndian);
    // The literal is split because E is a hexadecimal digit: written together, "\x7fE" would be
    // read as one escape. The bytes after it give the class, the byte order and the ident version,
    // and nine zeros fill the ident up to 16 bytes.
    f.b += "\x7f" "ELF";
    f.b += char(spec.is64 ? 2 : 1);
    f.b += char(spec.bigEndian ? 2 : 1);
    f.b += char(1);
    f.b += QByteArray(9, '\0');
    f.U(2, 2);              // e_type
    // The machine is the same for all four combinations of class and byte order, so the version
    // must be found without regard to it.
    f.U(62, 2);             // e_machine
    f.U(1, 4);              // e_version
    f.U(0, word);           // e_entry
    f.U(0, word);           // e_phoff
    f.U(shoff, word);       // e_shoff
    f.U(0, 4);              // e_flags
    f.U(quint64(ehsize), 2);
    f.U(0, 2);              // e_phentsize
    f.U(0, 2);              // e_phnum
    f.U(quint64(shentsize), 2);
    f.U(2, 2);              // e_shnum
    f.U(0, 2);              // e_shstrndx
    f.b += notes.b;
    f.b += QByteArray(shentsize, '\0');  // section 0
    // The note section: name, type, flags, addr, offset, size, link, info, addralign, entsize.
    f.U(0, 4);
    // Section type 7 is SHT_NOTE, flag 2 marks it as allocated, and the alignment further down is
    // the four bytes to which Pad4 fills.
    f.U(7, 4);
    f.U(2, word);
    f.U(0, word);
    f.U(notesAt, word);
    f.U(quint64(notes.b.size()), word);
    f.U(0, 4);
    f.U(0, 4);
    f.U(4, word);
    f.U(0, word);
    return f.b;
}

// A temporary folder that disappears with the object, together with everything written into it.
struct TScratch {
    QTemporaryDir dir;
    // Writing under a name used before replaces the old contents. The file is closed when f goes
    // out of scope, so the bytes are on disk by the time the caller opens the returned path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};

}  // namespace

// ---- file version ----

TEST(FileVersion, OwnExecutableCarriesTheBuildVersion)
{
    // /proc/self/exe leads to the running test binary, so this reads the note linked into it.
    // Reading the same file by its path must give the same result.
    EXPECT_EQ(GetFileVersion(QStringLiteral("/proc/self/exe")), QStringLiteral("1.6.0.485"));
    const QString self = ApplicationFilePath();
    EXPECT_EQ(GetFileVersion(self), QStringLiteral("1.6.0.485"));
    EXPECT_EQ(FileVersionMajor(self), 1);
    EXPECT_EQ(FileVersionMinor(self), 6);
}

TEST(FileVersion, HandBuiltFilesOfEveryClassAndByteOrder)
{
    TScratch s;
    for (bool is64 : {true, false})
        for (bool big : {false, true}) {
            TElfSpec spec;
            spec.is64 = is64;
            spec.bigEndian = big;
            // The text comes back as written, while the major number is reduced to one byte: 300 -
            // 256 = 44.
            spec.desc = QByteArray("300.6.0.1", 10);
            const QString path = s.Write(QStringLiteral("v.elf"), BuildElf(spec));
            SCOPED_TRACE(testing::Message() << "64-bit " << is64 << " big-endian " << big);
            EXPECT_EQ(GetFileVersion(path), QStringLiteral("300.6.0.1"));
            EXPECT_EQ(FileVersionMajor(path), 44);  // modulo 256
            EXPECT_EQ(FileVersionMinor(path), 6);
        }
}

TEST(FileVersion, FilesWithoutTheNoteGiveZeros)
{
    TScratch s;
    TElfSpec otherOwner;
    // The changed owner has the same length as the real one, so only comparing the characters can
    // tell them apart.
    otherOwner.owner = QByteArray("Kestranx", 9);
    TElfSpec otherType;
    otherType.type = 2;
    TElfSpec unterminated;
    // These twelve characters fill the descriptor exactly, so no padding zero follows. The next
    // bytes are the zeros of section 0, and a reader that looked for the end of the text beyond
    // the descriptor would wrongly find one there.
    unterminated.desc = QByteArray("1.6.0.485!!!");
    TElfSpec binaryText;
    binaryText.desc = QByteArray("1.6\n0.485", 10);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text file", QByteArray("#!/bin/sh\necho hello\n")},
        {"empty file", QByteArray()},
        {"other owner", BuildElf(otherOwner)},
        {"other note type", BuildElf(otherType)},
        {"version without its zero", BuildElf(unterminated)},
        {"version with a control character", BuildElf(binaryText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = s.Write(QStringLiteral("f"), c.bytes);
        EXPECT_EQ(GetFileVersion(path), QStringLiteral("0.0.0.0"));
        EXPECT_EQ(FileVersionMajor(path), 0);
        EXPECT_EQ(FileVersionMinor(path), 0);
    }
    // A path that does not exist and one that names a folder give the same zeros as a file without
    // the note; neither raises an error.
    EXPECT_EQ(GetFileVersion(s.dir.filePath(QStringLiteral("missing"))), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(GetFileVersion(s.dir.path()), QStringLiteral("0.0.0.0"));
}

TEST(FileVersion, TruncatedAndHostileFilesAreReadSafely)
{
    TScratch s;
    TElfSpec spec;
    const QByteArray good = BuildElf(spec);
    // Everything below expects zeros, which would prove nothing if the unchanged file did not
    // yield its version first.
    ASSERT_EQ(GetFileVersion(s.Write(QStringLiteral("good"), good)), QStringLiteral("1.6.0.485"));

    // Every prefix lacks part of the section table, which comes last.
    for (qsizetype n = 0; n < good.size(); ++n)
        ASSERT_EQ(GetFileVersion(s.Write(QStringLiteral("cut"), good.left(n))),
                  QStringLiteral("0.0.0.0"))
            << "prefix of " << n << " bytes";

    // Field overwrites at fixed offsets of the 64-bit little-endian layout.
    const qsizetype noteShdr = good.size() - 64;
    // Our note comes after the 64-byte file header and the GNU note, which has 12 bytes of lengths
    // and type, 4 of name and 16 of descriptor: 64 + 32 = 96.
    const qsizetype ourNote = 64 + 12 + 4 + 16;
    // Returns a copy of the good file with one field overwritten in little-endian order; the good
    // file itself stays as it is for the next case.
    auto patched = [&](qsizetype at, int width, quint64 value) {
        QByteArray b = good;
        for (int i = 0; i < width; ++i)
            b[at + i] = char((value >> (8 * i)) & 0xFF);
        return b;
    };
    // In the file header 0x28 is the offset of the section table, 0x3A the size of an entry and
    // 0x3C the number of entries; in a section entry 0x18 is the offset and 0x20 the size. The
    // near miss moves the table to 260 - 127 = 133, so its 128 bytes would end at 261, one past
    // the end. The values close to the top of their range make a sum of offset and size wrap
    // around if it is not checked.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"section table far past the end", patched(0x28, 8, 0xFFFFFFFFFFFFFF00ull)},
        {"section table one byte off the end", patched(0x28, 8, quint64(good.size() - 127))},
        {"too many sections", patched(0x3C, 2, 0xFFFF)},
        {"section entries too small", patched(0x3A, 2, 8)},
        {"huge section entries", patched(0x3A, 2, 0xFFFF)},
        {"notes far past the end", patched(noteShdr + 0x18, 8, 0xFFFFFFFFFFFFFFF0ull)},
        {"notes longer than the file", patched(noteShdr + 0x20, 8, quint64(good.size()))},
        {"notes of enormous size", patched(noteShdr + 0x20, 8, 0xFFFFFFFFFFFFFFFFull)},
        {"first note's name runs away", patched(64, 4, 0xFFFFFFFFu)},
        {"first note's descriptor runs away", patched(64 + 4, 4, 0xFFFFFFF0u)},
        {"our descriptor runs away", patched(ourNote + 4, 4, 0x7FFFFFFFu)},
        {"our name runs away", patched(ourNote, 4, 0xFFFFFFFDu)},
        {"unknown class", patched(4, 1, 3)},
        {"unknown byte order", patched(5, 1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileVersion(s.Write(QStringLiteral("bad"), c.bytes)), QStringLiteral("0.0.0.0"));
    }

    // Random bytes behind a valid ident, and random corruption of the good file.
    auto* rng = QRandomGenerator::global();
    // Odd rounds replace everything after the 16 ident bytes, so the file still passes as a 64-bit
    // little-endian ELF. Even rounds change up to four bytes anywhere and leave most of the
    // structure intact, which leads deeper into the note parsing.
    for (int round = 0; round < 300; ++round) {
        QByteArray b = good;
        if (round % 2) {
            for (qsizetype i = 16; i < b.size(); ++i)
                b[i] = char(rng->bounded(256));
        } else {
            for (int k = 0; k < 4; ++k)
                b[rng->bounded(int(b.size()))] = char(rng->bounded(256));
        }
        const QString v = GetFileVersion(s.Write(QStringLiteral("noise"), b));
        // No exact value can be expected, since the random bytes may miss the version or alter one
        // of its digits. What counts is that the call returns, and with some text.
        EXPECT_FALSE(v.isEmpty());
    }
}

TEST(FileVersion, NonNumericFieldsRaise)
{
    TScratch s;
    TElfSpec letters;
    letters.desc = QByteArray("x.y.0.1", 8);
    TElfSpec single;
    single.desc = QByteArray("7", 2);
    const QString lettersPath = s.Write(QStringLiteral("letters"), BuildElf(letters));
    const QString singlePath = s.Write(QStringLiteral("single"), BuildElf(single));
    EXPECT_THROW(FileVersionMajor(lettersPath), EConvertError);
    EXPECT_THROW(FileVersionMinor(lettersPath), EConvertError);
    EXPECT_EQ(FileVersionMajor(singlePath), 7);
    EXPECT_THROW(FileVersionMinor(singlePath), Exception);  // there is no second field
}

// ---- shell quoting ----

TEST(ShellQuote, EveryCharacterStaysLiteral)
{
    EXPECT_EQ(ShellQuote("a b"), QByteArray("'a b'"));
    // Inside single quotes nothing can be escaped, so the quote is closed, an escaped quote is
    // added, and quoting starts again: it's becomes 'it' then \' then 's'.
    EXPECT_EQ(ShellQuote("it's"), QByteArray("'it'\\''s'"));
    const QByteArray nasty[] = {
        "plain", "", "with blank", "quote'inside", "''", "dq\"inside", "$HOME", "$(id)", "`id`",
        "back\\slash", "semi;colon && more | pipe > out", "new\nline", "*?[a]~", "-n",
    };
    for (const QByteArray& text : nasty) {
        QProcess sh;
        // A real shell is the judge. printf repeats its format for each further argument, so "with
        // blank" split into two words would come back as "withblank". There is no newline in the
        // format, which lets the output be compared byte for byte.
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QString::fromUtf8("printf %s " + ShellQuote(text))});
        ASSERT_TRUE(sh.waitForFinished(30000));
        EXPECT_EQ(sh.readAllStandardOutput(), text);
    }
}

// ---- the update ----

namespace {

// A one-request-per-connection HTTP server on 127.0.0.1.
class TTestServer {
public:
    // What the server sends for one path. The announced length is separate from the body so that a
    // reply can break off early, omit its length or claim more than it holds.
    struct TReply {
        int status = 200;
        QByteArray body;
        qint64 announced = -1;  // Content-Length to claim; -1 tells the truth, -2 claims none
        bool stall = false;     // after the body, keep the connection open until the client ends it
    };

    // Port 0 lets the system choose a free port, and getsockname then tells which one it was. The
    // thread starts last, when the socket and the port are ready for it.
    TTestServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::listen(listener_, 16) != 0)
            ADD_FAILURE() << "cannot listen";
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the thread leaves its loop once it sees the flag, and the socket is
    // closed only after it has ended, so it never polls a descriptor that is already closed.
    ~TTestServer()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    QByteArray BaseURL() const
    {
        return "http://127.0.0.1:" + QByteArray::number(port_) + "/gate/";
    }
    // May be called while the server runs; a later reply for the same path replaces the earlier
    // one. The path must match the request exactly.
    void Set(const std::string& path, TReply reply)
    {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(reply);
    }
    // Counts requests whose header arrived in full, including those answered with 404, so zero
    // means that nothing was asked for at all.
    int Requests() const { return requests_; }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // The wait ends every 50 ms so that the loop notices the stop flag even when no client
            // comes. Connections are served one after another on this thread.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            Answer(fd);
            ::close(fd);
        }
    }
    void Answer(int fd)
    {
        std::string request;
        char buf[1024];
        // A request may arrive in several pieces, so bytes are collected until the blank line that
        // ends the header. A client that closes, or sends nothing for ten seconds, is dropped
        // without being counted.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.append(buf, size_t(n));
        }
        ++requests_;
        // The path stands between the first two blanks: in "GET /gate/update/download.upd
        // HTTP/1.1" it starts after the blank at index 3.
        const size_t a = request.find(' ');
        const size_t b = request.find(' ', a + 1);
        const std::string path = request.substr(a + 1, b - a - 1);
        TReply reply{404, "not here", -1};
        {
            // The lock covers just the copying of the reply. Sending happens outside it, so a slow
            // or stalled answer does not hold up a call to Set.
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end())
                reply = it->second;
        }
        // The claimed length wins over the real one. For -2 the value computed here goes unused,
        // since the header line is left out and the end of the body is marked by closing the
        // connection.
        const qint64 length = reply.announced >= 0 ? reply.announced : reply.body.size();
        const QByteArray lengthLine = reply.announced == -2
                                          ? QByteArray()
                                          : "Content-Length: " + QByteArray::number(length) + "\r\n";
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status)
                         + (reply.status == 200 ? " OK" : " Not Found")
                         + "\r\nContent-Type: application/octet-stream\r\n" + lengthLine
                         + "Connection: close\r\n\r\n" + reply.body;
        // send may take only part of the data, so the rest is sent from where it stopped.
        // MSG_NOSIGNAL turns a client that has hung up into an error return; without it SIGPIPE
        // could end the whole test program.
        for (qsizetype sent = 0; sent < out.size();) {
            const ssize_t n = ::send(fd, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
        if (reply.stall) {
            pollfd p{fd, POLLIN, 0};
            // poll returns something other than 0 as soon as the client closes or sends, so the
            // connection stays open until then or until the server is stopped.
            while (!stop_ && ::poll(&p, 1, 50) == 0) {
            }
            return;
        }
        ::shutdown(fd, SHUT_WR);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, TReply> routes_;
    std::thread thread_;
};

// A fresh Ed25519 key pair for each object, so signatures made by one object do not verify under
// the public key of another.
class TKeyPair {
public:
    TKeyPair()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~TKeyPair() { EVP_PKEY_free(key_); }
    QByteArray PublicHex() const
    {
        // The raw public key has 32 bytes, which become the 64 hexadecimal digits that the
        // environment variable carries.
        unsigned char raw[32];
        size_t len = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_, raw, &len);
        return QByteArray(reinterpret_cast<const char*>(raw), qsizetype(len)).toHex();
    }
    QByteArray Sign(const QByteArray& data) const
    {
        unsigned char sig[64];
        size_t len = sizeof sig;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // No digest is named because Ed25519 takes the whole message in one call and does its own
        // hashing. The signature is 64 bytes long.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size()));
        EVP_MD_CTX_free(ctx);
        return QByteArray(reinterpret_cast<const char*>(sig), qsizetype(len));
    }

private:
    EVP_PKEY* key_ = nullptr;
};

// Takes the presenter's place, so that a request to quit is recorded instead of ending the test
// program.
class TQuitRecorder final : public IPresenter {
public:
    void HideMainWindow() override {}
    void ShowMessage(const QString&, const QString&) override {}
    void RequestQuit(int Status) override
    {
        ++quits;
        statuses << Status;
    }
    int quits = 0;
    QList<int> statuses;
};

// Keeps the last value reported of each kind; -1 means that nothing was reported.
class TProgressRecorder final : public IUpgradeProgress {
public:
    void SetTotalParts(qint64 total) override { this->total = total; }
    void SetPartsComplete(qint64 complete) override { this->complete = complete; }
    void SetPercent(int percent) override { this->percent = percent; }
    qint64 total = -1;
    qint64 complete = -1;
    int percent = -1;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text, so it does not pass for an empty file in a
    // comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

template <typename Done>
bool WaitFor(Done done)
{
    // Asks again every 20 ms for at most 30 seconds. The steady clock keeps the limit from moving
    // when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

const QByteArray kOldProgram = "#!/bin/sh\necho old\n";
// Leaves a mark beside itself when it runs, wherever that is; it carries no version note.
const QByteArray kNewProgram = "#!/bin/sh\necho new > \"$0.started\"\n";
// A build one newer than this one, which leaves the same mark.
const QByteArray& NewerBuild()
{
    // Read once and kept for the whole run, so the returned reference stays valid and every test
    // offers the same bytes.
    static const QByteArray bytes = ReadAll(QStringLiteral(KESTRANO_NEWER_BUILD));
    return bytes;
}

// Field 22 of /proc/PID/stat (start time) or field 3 (state).
QByteArray StatField(qint64 pid, int field)
{
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // The second field is the process name in parentheses, which may itself contain blanks and
    // parentheses, so counting starts after the last ") ". The first entry there is field 3, hence
    // field 22 is at index 19. If the process is gone, field 22 comes back empty.
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(") ") + 2).split(' ');
    return rest.value(field - 3);
}

class UpgradeTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The folder name holds blanks, both kinds of quotes and shell expansions. An update
        // script that used the path unquoted would look in another place or run the commands
        // inside it.
        folder_ = dir_.filePath(QStringLiteral("a b 'single' \"double\" $HOME `id` $(id)"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        program_ = folder_ + QStringLiteral("/kestrano");
        QFile f(program_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOldProgram);
        f.close();
        // The mode rwxr-x--- is set deliberately, because the replaced program is later expected
        // to have the same one.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                         | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        setenv("KESTRANO_UPDATEPUBLICKEY", keys_.PublicHex().constData(), 1);
        SetPresenter(&presenter_);
        Fresh();
    }
    void TearDown() override
    {
        // The presenter belongs to the fixture and is destroyed with it, so the global pointer
        // must be cleared first.
        SetPresenter(nullptr);
        unsetenv("KESTRANO_UPDATEPUBLICKEY");
    }
    // A new object for the next attempt, pointed as SetUp points the first.
    void Fresh()
    {
        // Execute does its work once per object, so a second attempt on a used one would do
        // nothing. The settings have to be made again because the assignment also resets them.
        upgrade_ = TUpgrade();
        upgrade_.ProgramPath = program_;
        upgrade_.BaseURL = server_.BaseURL();
        upgrade_.Progress = &progress_;
    }
    void Offer(const QByteArray& file, const QByteArray& signature)
    {
        server_.Set("/gate/update/download.upd", {200, file, -1});
        server_.Set("/gate/update/download.upd.sig", {200, signature, -1});
    }
    // Refused: a message, nothing left behind, the program as it was, no quit.
    // The refusal's message.
    QString ExpectRefused(const char* messagePart = "")
    {
        // Only EUpgradeError counts as a refusal; another exception leaves this method and fails
        // the test. With the default empty part any message is accepted, and the caller can judge
        // the returned text itself.
        QString message;
        try {
            upgrade_.Execute();
            ADD_FAILURE() << "the update was accepted";
        } catch (const EUpgradeError& e) {
            message = e.Message();
        }
        EXPECT_FALSE(message.isEmpty());
        EXPECT_TRUE(message.contains(QLatin1String(messagePart))) << message.toStdString();
        EXPECT_FALSE(QFile::exists(upgrade_.UpdateFile()));
        EXPECT_FALSE(QFile::exists(upgrade_.ScriptFile()));
        EXPECT_EQ(ReadAll(program_), kOldProgram);
        EXPECT_EQ(presenter_.quits, 0);
        return message;
    }

    QTemporaryDir dir_;
    QString folder_;
    QString program_;
    TKeyPair keys_;
    TTestServer server_;
    TQuitRecorder presenter_;
    TProgressRecorder progress_;
    // Declared last and so destroyed first, before the progress recorder it points to.
    TUpgrade upgrade_;
};

}  // namespace

TEST_F(UpgradeTest, SignedUpdateReplacesAndRestartsTheProgram)
{
    // A sleeping child plays the program that is about to be replaced. The test can then decide
    // when it ends without ending itself.
    QProcess oldProcess;
    oldProcess.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(oldProcess.waitForStarted());
    upgrade_.ProcessID = oldProcess.processId();
    ASSERT_FALSE(NewerBuild().isEmpty());
    Offer(NewerBuild(), keys_.Sign(NewerBuild()));

    EXPECT_EQ(upgrade_.UpdateFile(), folder_ + QStringLiteral("/kestrano.upd"));
    EXPECT_EQ(upgrade_.ScriptFile(), folder_ + QStringLiteral("/kestrano.sh"));
    ASSERT_NO_THROW(upgrade_.Execute());
    EXPECT_TRUE(upgrade_.Started());
    // The program ends as having done what it was asked, not as failed.
    EXPECT_EQ(presenter_.statuses, QList<int>{0});
    EXPECT_EQ(progress_.total, NewerBuild().size());
    EXPECT_EQ(progress_.complete, NewerBuild().size());
    EXPECT_EQ(progress_.percent, 100);

    // Nothing moves while the old process lives.
    EXPECT_EQ(ReadAll(upgrade_.UpdateFile()), NewerBuild());
    // Execute has already returned, and yet the new file still lies beside the old program: the
    // exchange is left to the script, which waits for the process to end.
    EXPECT_EQ(ReadAll(program_), kOldProgram);
    const QByteArray script = ReadAll(upgrade_.ScriptFile());
    // The script knows the process by its id and by when it started.
    EXPECT_TRUE(script.contains("\npid=" + QByteArray::number(oldProcess.processId()) + "\n"));
    // The start time is read from the same process independently and compared with what the script
    // holds. The id alone would not be enough, since the system may give it to another process
    // later.
    const QByteArray started = StatField(oldProcess.processId(), 22);
    ASSERT_FALSE(started.isEmpty());
    EXPECT_TRUE(script.contains("\nstarted=" + started + "\n")) << script.toStdString();
    EXPECT_TRUE(script.contains(ShellQuote(QFile::encodeName(program_))));

    oldProcess.kill();
    ASSERT_TRUE(oldProcess.waitForFinished());  // reaped: the process is gone

    const QString mark = program_ + QStringLiteral(".started");
    // The new program writes the mark when it runs, so its appearance shows both the exchange and
    // the restart. The script runs on its own, which is why the test has to wait for it.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(mark); })) << script.toStdString();
    EXPECT_EQ(ReadAll(mark), QByteArray("new\n"));
    EXPECT_EQ(ReadAll(program_), NewerBuild());
    EXPECT_EQ(GetFileVersion(program_), QStringLiteral(KESTRANO_NEWER_VERSION));
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's separate bits for the
    // current user, which would only repeat one of the others. The new file must have the old
    // program's mode.
    EXPECT_EQ(QFileInfo(program_).permissions() & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    EXPECT_FALSE(QFile::exists(upgrade_.UpdateFile()));
    // The script's own file may still be there for a moment after the mark appears, so its removal
    // is waited for as well.
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(upgrade_.ScriptFile()); }));
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden).size(), 2);  // program + mark
}

// The script's wait ends however the program's process ends, and in bounded time when it
// does not: a zombie, a process id that now names another process, a program that never ends.
TEST_F(UpgradeTest, ScriptWaitEndsForZombiesReusedIdsAndAfterItsTimeLimit)
{
    const QString mark = program_ + QStringLiteral(".started");
    // Checks one finished exchange and then restores the old program for the next round. The mark
    // must be removed too, or the next wait would succeed at once on the old one.
    auto expectReplaced = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(mark); }))
            << ReadAll(upgrade_.ScriptFile()).toStdString();
        EXPECT_EQ(ReadAll(program_), NewerBuild());
        EXPECT_TRUE(WaitFor([&] { return !QFile::exists(upgrade_.ScriptFile()); }));
        // The next round starts from the old program again, put in place beside the new one,
        // which may still be running.
        QFile::remove(mark);
        const QString old = program_ + QStringLiteral(".old");
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kOldProgram);
        f.close();
        // Renaming exchanges the directory entry and leaves the running file untouched, whereas
        // Linux refuses to open a program for writing while it is being executed.
        ASSERT_EQ(::rename(QFile::encodeName(old).constData(), QFile::encodeName(program_).constData()), 0);
    };
    Offer(NewerBuild(), keys_.Sign(NewerBuild()));

    // Ended but not reaped by its parent.
    const pid_t zombie = ::fork();
    ASSERT_GE(zombie, 0);
    // The child leaves at once through _exit, so it runs none of the destructors and exit handlers
    // it shares with the test program.
    if (zombie == 0)
        ::_exit(0);
    // The child stays in state Z until the waitpid after this round. Its id and its /proc entry
    // still exist, so a script that only asked whether the process exists would go on waiting.
    ASSERT_TRUE(WaitFor([&] { return StatField(zombie, 3) == "Z"; }));
    Fresh();
    upgrade_.ProcessID = zombie;
    ASSERT_NO_THROW(upgrade_.Execute());
    expectReplaced("zombie");
    ::waitpid(zombie, nullptr, 0);

    // A living process under the id, started at another time than the program did.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("120")});
    ASSERT_TRUE(other.waitForStarted());
    Fresh();
    upgrade_.ProcessID = other.processId();
    // One more than the real start time makes the living process look like a different one that
    // received the same id. The script must then not wait for it.
    upgrade_.ProcessStartTime = QByteArray::number(StatField(other.processId(), 22).toLongLong() + 1);
    ASSERT_NO_THROW(upgrade_.Execute());
    expectReplaced("reused id");

    // The program itself, still running when the time limit passes.
    Fresh();
    upgrade_.ProcessID = other.processId();
    // Here the id and the start time both fit the living process, so only this limit of one second
    // can end the wait.
    upgrade_.WaitSeconds = 1;
    ASSERT_NO_THROW(upgrade_.Execute());
    expectReplaced("time limit");
    // The time limit ends the waiting, not the process: the script replaced the file and left the
    // old program running.
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();
}

TEST_F(UpgradeTest, UnsoundUpdatesAreRefused)
{
    TKeyPair stranger;
    const QByteArray forged = kNewProgram + "rm -rf ~\n";
    // In each row a single thing is wrong. The truncated download carries a valid signature for
    // the ten bytes that do arrive, and the 404 page one for its own text, so a correct signature
    // must not make up for a failed transfer. The program offered has no version note, yet the
    // messages speak of the signature, so that is judged before the version. Lengths of 63 and 65
    // bytes surround the required 64.
    const struct {
        const char* name;
        TTestServer::TReply file;
        TTestServer::TReply signature;
        const char* message;
    } cases[] = {
        {"signature of another file", {200, forged, -1}, {200, keys_.Sign(kNewProgram), -1},
         "not signed"},
        {"signature by another key", {200, kNewProgram, -1}, {200, stranger.Sign(kNewProgram), -1},
         "not signed"},
        {"missing signature", {200, kNewProgram, -1}, {404, "no", -1}, "signature"},
        {"short signature", {200, kNewProgram, -1}, {200, keys_.Sign(kNewProgram).left(63), -1},
         "signature"},
        {"long signature", {200, kNewProgram, -1}, {200, keys_.Sign(kNewProgram) + "x", -1},
         "signature"},
        {"truncated download", {200, kNewProgram.left(10), kNewProgram.size()},
         {200, keys_.Sign(kNewProgram.left(10)), -1}, "download"},
        {"missing download", {404, "no", -1}, {200, keys_.Sign("no"), -1}, "404"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Set("/gate/update/download.upd", c.file);
        server_.Set("/gate/update/download.upd.sig", c.signature);
        Fresh();
        ExpectRefused(c.message);
    }
}

TEST_F(UpgradeTest, WithoutAValidKeyNothingIsFetched)
{
    Offer(kNewProgram, keys_.Sign(kNewProgram));
    // The keys are empty, too short, and begun with letters that are no hexadecimal digits. The
    // variable is set before the object is made, so the new attempt sees it.
    for (const char* key : {"", "abc", "zz" "00000000000000000000000000000000000000000000000000000000000000"}) {
        SCOPED_TRACE(key);
        setenv("KESTRANO_UPDATEPUBLICKEY", key, 1);
        Fresh();
        ExpectRefused("key");
    }
    // The server offers a properly signed file all along, so the zero shows that the key is
    // checked before the first request.
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpgradeTest, OnlyNewerBuildsAreAccepted)
{
    // Signed by the service, yet no newer than the running program: a replay of an old build.
    auto build = [](const char* version) {
        TElfSpec spec;
        // The added one takes in the terminating zero, without which the version would be read as
        // 0.0.0.0.
        spec.desc = QByteArray(version, qsizetype(std::strlen(version)) + 1);
        return BuildElf(spec);
    };
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"the running version", build("1.6.0.485")},
        {"an older build", build("1.6.0.484")},
        {"an older release", build("0.9.9.999")},
        {"no version note", kNewProgram},
        {"a version that is no number", build("1.6.x.999")},
    };
    // The refusal message names the running version, so this pins down the value that the text
    // below relies on.
    ASSERT_EQ(GetFileVersion(ApplicationFilePath()), QStringLiteral("1.6.0.485"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Offer(c.file, keys_.Sign(c.file));
        Fresh();
        ExpectRefused("is not newer than this program's version 1.6.0.485");
    }
}

TEST(UpgradeVersions, NewerIsComparedFieldByFieldAsNumbers)
{
    const struct {
        const char* candidate;
        const char* current;
        bool newer;
    } cases[] = {
        {"1.6.0.486", "1.6.0.485", true},
        {"1.6.0.1000", "1.6.0.999", true},  // numbers, not text
        {"1.7", "1.6.0.485", true},
        {"2.0.0.0", "1.6.0.485", true},
        {"1.6.0.485.1", "1.6.0.485", true},
        {"1.6.0.485", "1.6.0.485", false},
        {"1.6.0.485.0", "1.6.0.485", false},
        {"1.6", "1.6.0.485", false},
        {"1.5.9.999", "1.6.0.485", false},
        {"0.0.0.0", "1.6.0.485", false},
        {"", "1.6.0.485", false},
        {"1..7", "1.6.0.485", false},
        {"1.7b", "1.6.0.485", false},
        {"-1.7", "1.6.0.485", false},
        {"99999999999.0", "1.6.0.485", false},  // a field of more digits than any version has
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.current)),
                  c.newer)
            << c.candidate << " over " << c.current;
}

TEST_F(UpgradeTest, DownloadsHaveASizeAndATimeLimit)
{
    const QByteArray big(4000, 'x');
    // The first reply can be refused by its announced length. The second announces none, so the
    // bytes must be counted as they arrive. The third claims 900 bytes, which is within the limit,
    // but stops after 100, so only the time limit can end it.
    const struct {
        const char* name;
        TTestServer::TReply file;
        const char* message;
    } cases[] = {
        {"announced above the limit", {200, big, -1, false}, "larger than the 1000 bytes"},
        {"not announced, sent above the limit", {200, big, -2, false}, "larger than the 1000 bytes"},
        {"a server that stops sending", {200, QByteArray(100, 'x'), 900, true}, "in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Set("/gate/update/download.upd", c.file);
        server_.Set("/gate/update/download.upd.sig", {200, keys_.Sign(c.file.body), -1, false});
        Fresh();
        upgrade_.MaxSize = 1000;
        upgrade_.TimeoutSeconds = 1;
        ExpectRefused(c.message);
    }
    // At the limit exactly the download goes through (and is then judged by its signature).
    server_.Set("/gate/update/download.upd", {200, big.left(1000), -1, false});
    // The signature belongs to another text on purpose. Reaching the "not signed" refusal shows
    // that exactly 1000 bytes passed the size check, which therefore refuses only what is larger.
    server_.Set("/gate/update/download.upd.sig", {200, keys_.Sign("other"), -1, false});
    Fresh();
    upgrade_.MaxSize = 1000;
    ExpectRefused("not signed");
}

// What the member reads when a download is cut off, and the size limit, in words rather than
// the HTTP library's.
TEST_F(UpgradeTest, ACutOffDownloadAndTheSizeLimitAreToldInPlainWords)
{
    const QByteArray signature = keys_.Sign(kNewProgram);
    // The last row sends just 4000 bytes but announces 300 MiB. The default limit of 256 MiB is
    // thus tested by the announced length, without transferring that much.
    const struct {
        const char* name;
        TTestServer::TReply file, signature;
        const char* message;
    } cases[] = {
        {"the update cut off", {200, kNewProgram.left(10), kNewProgram.size()}, {200, signature, -1},
         "The update was not downloaded completely: the download was interrupted. Please try again."},
        {"its signature cut off", {200, kNewProgram, -1}, {200, signature.left(10), signature.size()},
         "The update's signature was not downloaded completely: the download was interrupted. Please try "
         "again."},
        {"larger than the limit", {200, QByteArray(4000, 'x'), qint64(300) * 1024 * 1024}, {200, signature, -1},
         "The update was refused: it is larger than the 256 MiB an update may have."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Set("/gate/update/download.upd", c.file);
        server_.Set("/gate/update/download.upd.sig", c.signature);
        Fresh();
        ASSERT_EQ(upgrade_.MaxSize, TUpgrade::DefaultMaxSize);
        // Here the whole message is compared and not a part of it, since its wording is what the
        // test is about.
        EXPECT_EQ(ExpectRefused().toStdString(), c.message);
    }
}

TEST_F(UpgradeTest, PlainHttpToAnotherHostIsRefusedBeforeAnythingIsSent)
{
    TOutsideListener outside;
    if (!outside.Valid())
        GTEST_SKIP() << "this machine has no address but loopback";
    Fresh();
    upgrade_.BaseURL = outside.URL("http", "/gate/");
    ExpectRefused("over plain http");
    // Neither the outside listener nor the usual server was contacted, so the refusal came before
    // any connection and no other address was tried instead.
    EXPECT_EQ(outside.Connections(), 0);
    EXPECT_EQ(server_.Requests(), 0);
}

TEST_F(UpgradeTest, RunsOncePerObject)
{
    server_.Set("/gate/update/download.upd", {200, kNewProgram, -1});  // no signature
    ExpectRefused("signature");
    const int requests = server_.Requests();
    // The second call returns quietly and asks the server for nothing, although the first one was
    // refused. Started is true all the same: it says that an attempt was made, not that it
    // succeeded.
    EXPECT_NO_THROW(upgrade_.Execute());
    EXPECT_EQ(server_.Requests(), requests);
    EXPECT_TRUE(upgrade_.Started());
}

TEST(UpgradeFiles, DerivedFromTheProgramPath)
{
    // The ending is replaced only in the file name, so the dot in the folder k.d stays as it is. A
    // name that merely begins with a dot has no ending to replace and is kept whole.
    const struct {
        const char* program;
        const char* update;
        const char* script;
    } cases[] = {
        {"/opt/kestrano/kestrano", "/opt/kestrano/kestrano.upd", "/opt/kestrano/kestrano.sh"},
        {"/opt/k.d/kestrano.bin", "/opt/k.d/kestrano.upd", "/opt/k.d/kestrano.sh"},
        {"/opt/k/.kestrano", "/opt/k/.kestrano.upd", "/opt/k/.kestrano.sh"},
    };
    for (const auto& c : cases) {
        TUpgrade u;
        u.ProgramPath = QString::fromUtf8(c.program);
        EXPECT_EQ(u.UpdateFile(), QString::fromUtf8(c.update));
        EXPECT_EQ(u.ScriptFile(), QString::fromUtf8(c.script));
    }
    TUpgrade running;
    // Without a ProgramPath the object works on the running executable, with the link in /proc
    // resolved to the real file.
    EXPECT_EQ(running.ProgramFile(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}
