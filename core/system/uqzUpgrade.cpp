#include "uqzUpgrade.h"

#include "uqzConfig.h"
#include "uqzParser.h"
#include "uqzTerminate.h"
#include "uqzTransport.h"
#include "uqzVersionNote.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "uqzCurl.h"
#include <openssl/evp.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>

namespace {

// ---- file names ----

// The path with the extension of its file-name part replaced, or added when there is none.
QString ChangeFileExt(const QString& path, const QString& ext)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only inside the last path part and not as its first character. For
    // "/opt/a.b/client" the slash is at 8 and the dot at 6, so the extension is appended:
    // "/opt/a.b/client.upd".
    if (dot > slash + 1)
        return path.left(dot) + ext;
    return path + ext;
}

// ---- HTTP ----

struct TCurlDeleter {
    void operator()(CURL* h) const { Curl::easy_cleanup(h); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlDeleter>;

// libcurl keeps the address of the error buffer, so the struct must stay where it is from
// StartTransfer until the handle is finished with.
struct TTransfer {
    TCurlHandle handle;
    char error[CURL_ERROR_SIZE] = {};
};

// Only prepares the handle. The caller still sets the write function and its data, runs the
// transfer, and passes the result to FinishTransfer.
void StartTransfer(TTransfer& t, const QByteArray& url, long timeoutSeconds)
{
    t.handle.reset(Curl::easy_init());
    if (!t.handle)
        throw EUpgradeError(QStringLiteral("The update could not be downloaded: no HTTP client."));
    CURL* h = t.handle.get();
    if (const QString refusal = SetTransferURL(h, url); !refusal.isEmpty())
        throw EUpgradeError(QStringLiteral("The update could not be downloaded. ") + refusal);
    // Replies of 400 and above become a curl error, so the text of an error page does not reach
    // the sink as if it were the update.
    Curl::easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    Curl::easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    Curl::easy_setopt(h, CURLOPT_TIMEOUT, timeoutSeconds);
    // A stalled server must not hold the program for ever.
    Curl::easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Works with the limit above: a transfer slower than 1 byte per second for 60 seconds is
    // ended, well before a long overall timeout would do it.
    Curl::easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    Curl::easy_setopt(h, CURLOPT_ERRORBUFFER, t.error);
}

// The connection ended before the whole body had come: the server or the network let go, and
// the same download may well go through the next time.
QString Interrupted(const QString& what)
{
    return what + QStringLiteral(" was not downloaded completely: the download was interrupted. "
                                 "Please try again.");
}

// Runs the transfer; raises with what went wrong, including a reply other than 200 and a body
// shorter or longer than its announced length.
void FinishTransfer(TTransfer& t, CURLcode rc, qint64 received, const QString& what)
{
    CURL* h = t.handle.get();
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw EUpgradeError(what + QStringLiteral(" could not be downloaded in time: ")
                            + TransferFailure(rc, t.error));
    if (rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR)
        throw EUpgradeError(Interrupted(what));
    if (rc != CURLE_OK)
        throw EUpgradeError(what + QStringLiteral(" could not be downloaded: ")
                            + TransferFailure(rc, t.error));
    long status = 0;
    Curl::easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200)
        throw EUpgradeError(what + QStringLiteral(" could not be downloaded: HTTP status ")
                            + QString::number(status));
    curl_off_t announced = -1;
    Curl::easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0 && received < announced)
        throw EUpgradeError(Interrupted(what));
    if (announced >= 0 && announced != received)
        throw EUpgradeError(what + QStringLiteral(" is incomplete: ") + QString::number(received)
                            + QStringLiteral(" of ") + QString::number(announced)
                            + QStringLiteral(" bytes arrived."));
}

// A size as a member reads it: whole mebibytes or kibibytes where it is one, else bytes.
QString SizeText(qint64 bytes)
{
    constexpr qint64 KiB = 1024, MiB = KiB * 1024;
    if (bytes > 0 && bytes % MiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / MiB);
    if (bytes > 0 && bytes % KiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / KiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

EUpgradeError TooLarge(qint64 limit)
{
    return EUpgradeError(QStringLiteral("The update was refused: it is larger than the %1 "
                                        "an update may have.")
                             .arg(SizeText(limit)));
}

// State that Download shares with the write callback. The handle is null until StartTransfer has
// made it, and must be set before the transfer runs.
struct TFileSink {
    TUpgrade* upgrade;
    QFile* file;
    CURL* handle;
    bool begun = false;
    qint64 received = 0;
    std::exception_ptr failure;  // raised by a progress handler or a limit; carried past libcurl
};

// Called for each chunk but acts once. It waits for the first chunk because the announced length
// is known only after the headers have arrived. An unknown length is reported as 0.
void BeginWork(TFileSink& sink)
{
    if (sink.begun)
        return;
    sink.begun = true;
    curl_off_t total = -1;
    Curl::easy_getinfo(sink.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    if (total > sink.upgrade->MaxSize)
        throw TooLarge(sink.upgrade->MaxSize);
    sink.upgrade->WorkBegin(total > 0 ? qint64(total) : 0);
}

// Called by libcurl for each piece of the body. Any return value other than the number of bytes
// given stops the transfer with CURLE_WRITE_ERROR.
size_t WriteToFile(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<TFileSink*>(user);
    const size_t n = size * count;
    try {
        BeginWork(sink);
        // Compares with the room left instead of adding, so nothing can overflow. With a limit of
        // 100 and 90 received, 10 more bytes pass and 11 are refused.
        if (qint64(n) > sink.upgrade->MaxSize - sink.received)
            throw TooLarge(sink.upgrade->MaxSize);
        // No exception is stored for a failed write; Download finds it through the file's own
        // error state.
        if (sink.file->write(data, qint64(n)) != qint64(n))
            return 0;
        sink.received += qint64(n);
        sink.upgrade->Work(sink.received);
    } catch (...) {
        // An exception must not unwind through libcurl's C code. It is kept here and Download
        // throws it again after the transfer returns.
        sink.failure = std::current_exception();
        return 0;
    }
    return n;
}

// The length in bytes of a raw Ed25519 signature, without any text encoding.
constexpr qsizetype kSignatureSize = 64;

struct TMemorySink {
    QByteArray data;
    qsizetype limit;
};

// Refuses a piece that would pass the limit, so a long reply cannot fill memory. Verify reads the
// resulting write error as a bad signature.
size_t WriteToMemory(char* data, size_t size, size_t count, void* user)
{
    auto& sink = *static_cast<TMemorySink*>(user);
    const size_t n = size * count;
    if (qsizetype(n) > sink.limit - sink.data.size())
        return 0;
    sink.data.append(data, qsizetype(n));
    return n;
}

// ---- the process to wait for ----

// Field 22 of /proc/PID/stat: when the process started, in clock ticks after boot; empty when
// it cannot be read.
QByteArray ProcessStartTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold blanks and parentheses: the fields after it
    // start past the last ") ".
    const qsizetype close = stat.lastIndexOf(") ");
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).trimmed().split(' ');
    // The state letter, field 3, is at index 0, so field 22 is at index 22 - 3 = 19. The shell
    // script takes the same field as its ${20}.
    return fields.size() >= 20 ? fields.at(19) : QByteArray();  // fields[0] is field 3
}

// ---- signature ----

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The raw 32-byte public key of the update setting; raises when there is none or it is malformed.
QByteArray UpdateKey()
{
    const QByteArray hex = Config::UpdatePublicKey().trimmed();
    if (hex.isEmpty())
        throw EUpgradeError(QStringLiteral(
            "The update cannot be installed: no key to verify updates is configured."));
    QByteArray key;
    bool valid = hex.size() == 64;
    // The length test comes first, so hex[i + 1] is always inside the text. A pair such as "a3"
    // gives 10 * 16 + 3 = 163. A bad digit ends the loop, and the partial key is dropped by the
    // throw below.
    for (qsizetype i = 0; valid && i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        valid = hi >= 0 && lo >= 0;
        key.append(char(hi * 16 + lo));
    }
    if (!valid)
        throw EUpgradeError(QStringLiteral(
            "The update cannot be installed: the key to verify updates is not valid."));
    return key;
}

// True only when the signature verifies. A key that cannot be loaded, a failed allocation and a
// library error all count as a signature that does not hold.
bool SignatureHolds(const QByteArray& key, const QByteArray& signature, const uchar* data,
                    size_t size)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !ctx)
        return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // An empty file is not mapped and has a null data pointer; this byte gives the call a valid
    // address while the length stays 0.
    static const uchar nothing = 0;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), size ? data : &nothing, size) == 1;
}

// ---- ELF version note ----

// Reads ranges of a file, or of bytes already in memory, refusing any that do not lie wholly
// inside it.
class TRangeReader {
public:
    // A file that cannot be opened leaves the size at 0, so reading any bytes from it fails
    // without a separate error path.
    explicit TRangeReader(const QString& fileName) : file_(fileName)
    {
        if (file_.open(QIODevice::ReadOnly))
            size_ = quint64(file_.size());
    }
    // The bytes are borrowed and must outlive the reader.
    TRangeReader(const uchar* bytes, quint64 size) : bytes_(bytes), size_(size) {}
    bool Read(quint64 offset, quint64 length, QByteArray& out)
    {
        // Offsets and lengths come from the file and may be huge, so they are never added. With
        // size 100, offset 90 and length 20, the test 20 > 10 refuses the range.
        if (offset > size_ || length > size_ - offset)
            return false;
        if (bytes_) {
            out = QByteArray(reinterpret_cast<const char*>(bytes_ + offset), qsizetype(length));
            return true;
        }
        if (!file_.isOpen() || !file_.seek(qint64(offset)))
            return false;
        out = file_.read(qint64(length));
        // A file that became shorter after its size was taken gives fewer bytes, which counts as a
        // failure.
        return quint64(out.size()) == length;
    }
    quint64 Size() const { return size_; }

private:
    QFile file_;
    const uchar* bytes_ = nullptr;
    quint64 size_ = 0;
};

// Reads unsigned numbers in the file's byte order, whatever that of the machine. It holds a
// reference, so the byte array must outlive the view.
class TElfView {
public:
    TElfView(const QByteArray& bytes, bool bigEndian) : b_(bytes), big_(bigEndian) {}
    // Callers keep offset + width within the bytes.
    quint64 U(qsizetype offset, int width) const
    {
        quint64 v = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first. The little-endian bytes 34 12 (hexadecimal)
            // with width 2 are read as 12, then 34, giving 0x1234.
            const quint64 byte = quint8(b_[offset + (big_ ? i : width - 1 - i)]);
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    const QByteArray& b_;
    bool big_;
};

constexpr quint32 kShtNote = 7;
// These limits bound the memory and the work that the numbers in a malformed file can ask for.
constexpr quint64 kMaxNoteSection = 1 << 20;
constexpr quint64 kMaxSections = 1 << 16;
constexpr qsizetype kMaxVersionText = 64;

// The version text of our note among the notes of one section, or empty.
QByteArray VersionInNotes(const QByteArray& notes, bool big, quint64 align)
{
    const TElfView v(notes, big);
    const quint64 size = quint64(notes.size());
    const quint64 ownerSize = sizeof(kVersionNoteOwner);
    // Name and descriptor each start on the section's alignment.
    auto aligned = [align](quint64 n) { return (n + align - 1) / align * align; };
    quint64 at = 0;
    // A note starts with three 4-byte numbers: name size, descriptor size and type. The
    // subtraction cannot wrap, because the position never passes the size.
    while (size - at >= 12) {
        const quint64 namesz = v.U(qsizetype(at), 4);
        const quint64 descsz = v.U(qsizetype(at + 4), 4);
        const quint64 type = v.U(qsizetype(at + 8), 4);
        const quint64 name = at + 12;
        // With alignment 4, a note at 0 with a 5-byte name has its name at 12 and its descriptor
        // at 20, since 17 is rounded up. An 8-byte descriptor then puts the next note at 28.
        const quint64 desc = aligned(name + namesz);
        // Also keeps the name comparison below inside the section, because the name ends at or
        // before the descriptor.
        if (desc > size || descsz > size - desc)
            return {};
        if (type == kVersionNoteType && namesz == ownerSize
            && std::memcmp(notes.constData() + name, kVersionNoteOwner, ownerSize) == 0) {
            QByteArray text = notes.mid(qsizetype(desc), qsizetype(descsz));
            const qsizetype end = text.indexOf('\0');
            // The text must end with a zero byte inside the descriptor; whatever follows that byte
            // is padding and is dropped.
            if (end < 0)
                return {};
            text.truncate(end);
            if (text.isEmpty() || text.size() > kMaxVersionText)
                return {};
            // Only visible ASCII without blanks is accepted, so the text can be shown in messages
            // as it stands.
            for (char c : text)
                if (c < 0x21 || c > 0x7e)
                    return {};
            return text;
        }
        const quint64 next = aligned(desc + descsz);
        // Makes each round move forward and stay within the section, which the loop condition
        // relies on.
        if (next <= at || next > size)
            return {};
        at = next;
    }
    return {};
}

// Finds the version by walking the section headers and searching each note section. Handles 32-bit
// and 64-bit files in either byte order, and gives an empty text for anything that is not well
// formed.
QByteArray ReadVersionNote(TRangeReader& file)
{
    QByteArray ident;
    if (!file.Read(0, 16, ident) || !ident.startsWith("\x7f" "ELF"))
        return {};
    const int cls = ident[4];
    const int data = ident[5];
    // Class 1 is 32-bit and 2 is 64-bit; data 1 is little-endian and 2 is big-endian; 1 is the
    // only ELF version.
    if ((cls != 1 && cls != 2) || (data != 1 && data != 2) || ident[6] != 1)
        return {};
    const bool is64 = cls == 2;
    const bool big = data == 2;
    const int word = is64 ? 8 : 4;

    QByteArray header;
    if (!file.Read(0, is64 ? 64 : 52, header))
        return {};
    const TElfView h(header, big);
    const quint64 shoff = h.U(is64 ? 0x28 : 0x20, word);
    const quint64 shentsize = h.U(is64 ? 0x3A : 0x2E, 2);
    quint64 shnum = h.U(is64 ? 0x3C : 0x30, 2);
    const quint64 minEntry = is64 ? 64 : 40;
    // A table offset of 0 means the file has no section headers. The minimum entry size keeps
    // every field read below inside the entry.
    if (shoff == 0 || shoff > file.Size() || shentsize < minEntry)
        return {};

    // Section header fields by offset within an entry.
    const qsizetype typeAt = 4;
    const qsizetype offsetAt = is64 ? 0x18 : 0x10;
    const qsizetype sizeAt = is64 ? 0x20 : 0x14;
    const qsizetype alignAt = is64 ? 0x30 : 0x20;

    QByteArray entry;
    if (shnum == 0) {  // more sections than the header can count: section 0 holds the number
        if (!file.Read(shoff, shentsize, entry))
            return {};
        shnum = TElfView(entry, big).U(sizeAt, word);
    }
    // Dividing avoids overflow here, and also bounds i * shentsize by the file size, so the
    // offsets computed in the loop cannot wrap.
    if (shnum > kMaxSections || shnum > file.Size() / shentsize)
        return {};

    for (quint64 i = 0; i < shnum; ++i) {
        if (!file.Read(shoff + i * shentsize, shentsize, entry))
            return {};
        const TElfView s(entry, big);
        if (s.U(typeAt, 4) != kShtNote)
            continue;
        const quint64 offset = s.U(offsetAt, word);
        const quint64 size = s.U(sizeAt, word);
        // Any alignment but 8 is taken as 4. This includes 0, by which VersionInNotes would
        // otherwise divide.
        const quint64 align = s.U(alignAt, word) == 8 ? 8 : 4;
        // An oversized or unreadable note section is passed over, since the version may still be
        // in a later one.
        if (size > kMaxNoteSection)
            continue;
        QByteArray notes;
        if (!file.Read(offset, size, notes))
            continue;
        const QByteArray text = VersionInNotes(notes, big, align);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Reads one dotted number and keeps its low 8 bits, so 260 gives 4. A field that is not a 32-bit
// integer raises EConvertError.
quint8 VersionField(const QString& fileName, int n)
{
    const QByteArray field = TParser::GetField(GetFileVersion(fileName).toLatin1(), ".", n);
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw EConvertError(QLatin1Char('\'') + QString::fromLatin1(field)
                            + QStringLiteral("' is not a valid integer value"));
    return quint8(value & 0xFF);
}

// No note counts as the lowest version. An update without one is therefore never newer, while a
// running program without one accepts any higher version.
QString VersionText(const QByteArray& note)
{
    return note.isEmpty() ? QStringLiteral("0.0.0.0") : QString::fromLatin1(note);
}

// The dotted numbers of a version text; false when it is not one.
bool VersionNumbers(const QString& text, QList<quint64>& numbers)
{
    numbers.clear();
    for (const QString& field : text.split(QLatin1Char('.'))) {
        // Nine digits always fit the number type, so the conversion cannot overflow. An empty
        // field, as in "1..2" or an empty text, makes the whole text invalid.
        if (field.isEmpty() || field.size() > 9)
            return false;
        for (QChar c : field)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        numbers.append(field.toULongLong());
    }
    return true;
}

// The file mapped for reading; unmapped on every path out.
class TMappedFile {
public:
    explicit TMappedFile(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw EUpgradeError(QStringLiteral("The update cannot be read: ") + file_.errorString());
        size_ = file_.size();
        // A file of no bytes cannot be mapped, so its data pointer stays null and users must look
        // at the size first.
        if (size_ > 0 && !(data_ = file_.map(0, size_, QFileDevice::MapPrivateOption)))
            throw EUpgradeError(QStringLiteral("The update cannot be read: ") + file_.errorString());
    }
    ~TMappedFile()
    {
        if (data_)
            file_.unmap(data_);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    const uchar* Data() const { return data_; }
    qint64 Size() const { return size_; }

private:
    QFile file_;
    uchar* data_ = nullptr;
    qint64 size_ = 0;
};

}  // namespace

// ---- version ----

QString GetFileVersion(const QString& fileName)
{
    TRangeReader file(fileName);
    return VersionText(ReadVersionNote(file));
}

bool IsNewerVersion(const QString& candidate, const QString& current)
{
    QList<quint64> a, b;
    if (!VersionNumbers(candidate, a))
        return false;
    // Drops the numbers gathered before the bad field, so an invalid current version compares as
    // all zeros. An invalid candidate is refused outright.
    if (!VersionNumbers(current, b))
        b.clear();
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const quint64 x = a.value(i), y = b.value(i);
        if (x != y)
            return x > y;
    }
    return false;
}

quint8 FileVersionMajor(const QString& fileName)
{
    return VersionField(fileName, 1);
}

quint8 FileVersionMinor(const QString& fileName)
{
    return VersionField(fileName, 2);
}

// Makes one literal shell word. A single quote cannot be escaped inside single quotes, so the
// quoting is closed, an escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
QByteArray ShellQuote(const QByteArray& text)
{
    QByteArray out("'");
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

// ---- TUpgrade ----

QString TUpgrade::ProgramFile() const
{
    // The path is made absolute because the script uses it and the names derived from it, whatever
    // its working directory is.
    return QFileInfo(ProgramPath.isEmpty() ? ApplicationFilePath() : ProgramPath).absoluteFilePath();
}

QString TUpgrade::UpdateFile() const
{
    return ChangeFileExt(ProgramFile(), QStringLiteral(".upd"));
}

QString TUpgrade::ScriptFile() const
{
    return ChangeFileExt(ProgramFile(), QStringLiteral(".sh"));
}

void TUpgrade::Execute()
{
    // The flag is set before the work, so an object makes one attempt: a second call returns
    // silently, even after a failure.
    if (started_)
        return;
    started_ = true;
    UpdateKey();  // refuse before downloading anything that could never be accepted
    Download();
    Verify();
    WriteBatch();
}

void TUpgrade::Download()
{
    const QString exe = ProgramFile();
    const QString upd = UpdateFile();
    // Happens when the program's own file ends in .upd; opening it below would truncate the
    // program.
    if (upd == exe)
        throw EUpgradeError(QStringLiteral("The update cannot be stored beside ") + exe);

    QFile file(upd);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EUpgradeError(QStringLiteral("The update cannot be stored: ") + file.errorString());

    TTransfer t;
    TFileSink sink{this, &file, nullptr, false, 0, {}};
    try {
        StartTransfer(t, BaseURL + "update/download.upd", TimeoutSeconds);
        sink.handle = t.handle.get();
        // An announced size above the limit ends the transfer before its body; the sink
        // counts what actually arrives.
        Curl::easy_setopt(sink.handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxSize));
        Curl::easy_setopt(sink.handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
        Curl::easy_setopt(sink.handle, CURLOPT_WRITEDATA, &sink);
        const CURLcode rc = Curl::easy_perform(sink.handle);
        // Must come before the checks of rc, which would show only a write error and hide the real
        // reason.
        if (sink.failure)
            std::rethrow_exception(sink.failure);
        if (rc == CURLE_FILESIZE_EXCEEDED)
            throw TooLarge(MaxSize);
        // Tested before FinishTransfer, so that a full disk is reported as a storage problem and
        // not as a failed download.
        const bool written = file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        if (!written)
            throw EUpgradeError(QStringLiteral("The update cannot be stored: ") + file.errorString());
        FinishTransfer(t, rc, sink.received, QStringLiteral("The update"));
        BeginWork(sink);  // an empty body still reports its size
        WorkEnd();
    } catch (...) {
        file.close();
        QFile::remove(upd);
        throw;
    }
}

void TUpgrade::Verify()
{
    const QString upd = UpdateFile();
    try {
        const QByteArray key = UpdateKey();

        TTransfer t;
        // One byte of room beyond the signature lets a reply that is slightly too long be told
        // from an exact one; longer ones stop the transfer. Both get the same message.
        TMemorySink sink{{}, kSignatureSize + 1};
        StartTransfer(t, BaseURL + "update/download.upd.sig", TimeoutSeconds);
        Curl::easy_setopt(t.handle.get(), CURLOPT_WRITEFUNCTION, &WriteToMemory);
        Curl::easy_setopt(t.handle.get(), CURLOPT_WRITEDATA, &sink);
        const CURLcode rc = Curl::easy_perform(t.handle.get());
        if (rc == CURLE_WRITE_ERROR)
            throw EUpgradeError(QStringLiteral("The update's signature is not valid."));
        FinishTransfer(t, rc, sink.data.size(), QStringLiteral("The update's signature"));
        if (sink.data.size() != kSignatureSize)
            throw EUpgradeError(QStringLiteral("The update's signature is not valid."));

        // Ed25519 needs the whole message at once: the file is mapped rather than read, so
        // that the update is never copied into memory, and the version is read from the very
        // bytes the signature covers.
        const TMappedFile file(upd);
        if (file.Size() > MaxSize)
            throw TooLarge(MaxSize);
        if (!SignatureHolds(key, sink.data, file.Data(), size_t(file.Size())))
            throw EUpgradeError(QStringLiteral(
                "The update was refused: it is not signed by the service."));

        // A signature covers the bytes, not their age: an older signed build is refused too.
        TRangeReader bytes(file.Data(), quint64(file.Size()));
        const QString offered = VersionText(ReadVersionNote(bytes));
        // Compares with the program that is running, even when ProgramPath names another file to
        // replace.
        const QString running = GetFileVersion(ApplicationFilePath());
        if (!IsNewerVersion(offered, running))
            throw EUpgradeError(QStringLiteral("The update was refused: its version %1 is not "
                                               "newer than this program's version %2.")
                                    .arg(offered, running));
    } catch (...) {
        // A refused update must not stay on disk. The mapping is already gone here, since
        // unwinding destroyed it before this handler.
        QFile::remove(upd);
        throw;
    }
}

void TUpgrade::WriteBatch()
{
    const QString exe = ProgramFile();
    const QString upd = UpdateFile();
    const QString sh = ScriptFile();
    if (sh == exe || sh == upd)
        throw EUpgradeError(QStringLiteral("The update script cannot be written beside ") + exe);

    // The new file gets the old one's permissions, executable by its owner at least.
    mode_t mode = 0755;
    struct stat st {};
    if (::stat(QFile::encodeName(exe).constData(), &st) == 0)
        mode = (st.st_mode & 0777) | S_IXUSR;

    const qint64 pid = ProcessID > 0 ? ProcessID : QCoreApplication::applicationPid();
    const QByteArray qExe = ShellQuote(QFile::encodeName(exe));
    const QByteArray qUpd = ShellQuote(QFile::encodeName(upd));
    const QByteArray qSh = ShellQuote(QFile::encodeName(sh));

    const QByteArray started = ProcessStartTime.isEmpty() ? ProcessStartTicks(pid) : ProcessStartTime;
    bool digits = true;
    for (char c : started)
        digits = digits && c >= '0' && c <= '9';

    QByteArray script;
    script += "#!/bin/sh\n";
    script += "# Puts the downloaded update in place once the program has ended, then starts it.\n";
    script += "pid=" + QByteArray::number(pid) + "\n";
    script += "started=" + (digits ? started : QByteArray()) + "\n";
    script += "tries=" + QByteArray::number(std::max(0, WaitSeconds) * 5) + "\n";
    // A zombie still answers kill -0, and a process id may be given to another process: the
    // program has ended when its process is gone, is a zombie, or started at another time.
    script += "running() {\n"
              "    if [ -z \"$started\" ]; then\n"
              "        kill -0 \"$pid\" 2>/dev/null\n"
              "        return\n"
              "    fi\n"
              "    { read -r stat < \"/proc/$pid/stat\"; } 2>/dev/null || return 1\n"
              "    set -f\n"
              "    set -- ${stat##*\") \"}\n"
              "    set +f\n"
              "    [ \"$1\" != Z ] && [ \"$1\" != X ] && [ \"${20}\" = \"$started\" ]\n"
              "}\n";
    // Bounded: a program that has not ended by then does not hold the update back for ever.
    script += "while [ \"$tries\" -gt 0 ] && running; do tries=$((tries - 1)); sleep 0.2; done\n";
    script += "if mv -f " + qUpd + " " + qExe + "; then chmod " + QByteArray::number(mode, 8)
              + " " + qExe + "; fi\n";
    script += qExe + " </dev/null >/dev/null 2>&1 &\n";
    script += "rm -f " + qSh + "\n";

    QFile file(sh);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | QFileDevice::ExeOwner)
        || file.write(script) != script.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.close();
        QFile::remove(sh);
        QFile::remove(upd);
        throw EUpgradeError(QStringLiteral("The update script cannot be written: ") + reason);
    }
    file.close();

    // The script is an argument, never part of a command line, so its path stays literal.
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {sh})) {
        QFile::remove(sh);
        QFile::remove(upd);
        throw EUpgradeError(QStringLiteral("The update script cannot be started."));
    }
    // The update is handed over: the program ends as having done what it was asked.
    Presenter().RequestQuit(0);
}

// Progress is optional; without a handler, all three reports do nothing.
void TUpgrade::WorkBegin(qint64 countMax)
{
    if (Progress)
        Progress->SetTotalParts(countMax);
}

// The count is the total received so far, not the size of the last piece.
void TUpgrade::Work(qint64 count)
{
    if (Progress)
        Progress->SetPartsComplete(count);
}

// Sets the percentage directly, so the display is completed even when the total was unknown.
void TUpgrade::WorkEnd()
{
    if (Progress)
        Progress->SetPercent(100);
}
