/*
 * Puts the outer frame on requests, takes it off replies, and gathers machine facts in the
 * background. A request starts in BuildRequest, receives its body from the derived version and is
 * closed by WrapRequest. Response is consumed from the front, so header, status and body must be
 * read in that order. The worker threads hand their results over through the settings store, which
 * WaitForIPInfo polls.
 */
#include "uqzcProtocol.h"

#include "uqzConfig.h"
#include "uqzEnvironment.h"
#include "uqzSettings.h"
#include "uqzStrings.h"
#include "uqzTerminate.h"
#include "uqzTimings.h"
#include "uqzUpgrade.h"
#include "uqzWeave.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <mutex>
#include <thread>

QByteArray RequestTypeByte(quint8 n)
{
    return QByteArray(1, char(n));
}

// ---- TProtocol ----

TProtocol::TProtocol()
    : compression_(std::make_unique<TCompression>()),
      environment_(std::make_unique<TEnvironment>()),
      ownUpgrade_(std::make_unique<TUpgrade>())
{
    // The protocol's own object serves until KeepUpgrade points this at one owned elsewhere.
    upgrade_ = ownUpgrade_.get();
}

TProtocol::~TProtocol() = default;

// ---- TClientProtocol ----

namespace {
// Status digits: an optional sign, then decimal digits only.
bool ParseStatus(const char* text, int length, qint32& value)
{
    int i = 0;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches an empty text as well as a sign with no digit after it.
    if (i == length)
        return false;
    qint32 v = 0;
    for (; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // Cannot overflow for TakeStatus, which passes four characters: "9999" is the largest
        // value and "-012" gives -12.
        v = v * 10 + (text[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// The four status characters as a number; 10 when they are not one.
qint32 TakeStatus(QByteArray& response)
{
    char digits[4];
    TSplice::TakeRaw(response, digits, 4);
    // CheckStatus has no case of its own for 10, so unreadable digits end in its general server
    // error.
    qint32 status = 10;
    if (!ParseStatus(digits, 4, status))
        status = 10;
    return status;
}

// Upper-cases the letters a to z only.
QByteArray UpperAscii(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}
}

namespace {
// The program's file does not change while it runs: its version is read once.
struct TClientVersion {
    quint8 major = 0;
    quint8 minor = 0;
    TClientVersion()
    {
        const QString path = ApplicationFilePath();
        major = FileVersionMajor(path);
        minor = FileVersionMinor(path);
    }
};

const TClientVersion& ClientVersion()
{
    // Initialised on the first call; the language makes threads that arrive meanwhile wait for it.
    static const TClientVersion version;
    return version;
}
}

quint8 TClientProtocol::ClientVersionMajor()
{
    return ClientVersion().major;
}

quint8 TClientProtocol::ClientVersionMinor()
{
    return ClientVersion().minor;
}

// Returns before either fact is known; each reaches the settings store when its thread commits.
void TClientProtocol::AppendMachineInfo()
{
    TWorkerThread::Start(std::make_unique<TCPUThread>());
    TWorkerThread::Start(std::make_unique<TIPThread>());
}

void TClientProtocol::ReadHello()
{
    ReadReplyHeader();
    CheckStatus();
}

void TClientProtocol::ReadLogin()
{
    ReadReplyHeader();
    CheckStatus();
}

void TClientProtocol::BuildRequest()
{
    // Emptied before the check, so a refused request leaves no earlier bytes behind to be sent.
    Request.clear();
    if (!Timings().RequestArmed()) {
        const QString text = QStringLiteral("ScreenID: ") + QString::number(ScreenID)
                             + QStringLiteral(", MethodID: ") + QString::number(MethodID);
        ::ShowMessage(text);
        throw Exception(text);
    }
}

void TClientProtocol::ReadReply()
{
    try {
        ReadReplyHeader();
    } catch (const Exception&) {
        // EServerFlagsReply is raised after the kind byte was taken, so the four status characters
        // are now at the front of Response.
        ReadServerFlags();
        return;
    }
    CheckStatus();
    ReadBody();
}

void TClientProtocol::ReadServerFlags()
{
    Status = TakeStatus(Response);
    // The status travels in clear ahead of the cipher text, so it has to be taken off first.
    Weave(Config::OuterKey(), Response, false);
    const quint16 flags = TSplice::TakeRaw<quint16>(Response);
    TSettingsUpdate update;
    update->ServerFlags = flags;
    update.Commit();
}

void TClientProtocol::WrapRequest(quint8 routeGroup)
{
    const quint8 major = ClientVersionMajor();
    const quint8 minor = ClientVersionMinor();
    const quint8 version[2] = {major, minor};
    // Each part goes in front of the last, so the order here is the reverse of the wire. A
    // 100-byte body grows to 102 with the version, the length field says 102, and 106 bytes are
    // enciphered. The route letter comes last and stays readable outside the cipher.
    TSplice::PrependRaw(Request, version, 2);
    TSplice::PrependRaw<qint32>(Request, qint32(Request.size()));
    Weave(Config::OuterKey(), Request, true);
    Request.prepend(IndexToLetter(routeGroup));
}

void TClientProtocol::ReadReplyHeader()
{
    ITimings& timings = Timings();
    // Cleared first, so a reply without a timing block does not show the values of the previous
    // one.
    timings.SetServerInt(0);
    timings.SetServerText({});
    timings.SetServerValue(0);
    timings.SetServerTimeB(0);

    // This byte is either the reply kind or, when its letter index is 0, the mark of an enciphered
    // timing block; the real kind then follows that block.
    char kind = char(TSplice::TakeRaw<quint8>(Response));
    if (LetterToIndex(kind) == 0) {
        Weave(Config::OuterKey(), Response, false);
        // All four values are read before the first is stored, so a read that raises leaves the
        // cleared values in place.
        const QByteArray serverText = TSplice::TakeField(Response);
        const qint32 serverInt = TSplice::TakeRaw<qint32>(Response);
        const double serverValue = TSplice::TakeRaw<double>(Response);
        const double serverTimeB = TSplice::TakeRaw<double>(Response);
        timings.SetServerText(serverText);
        timings.SetServerInt(serverInt);
        timings.SetServerValue(serverValue);
        timings.SetServerTimeB(serverTimeB);
        kind = char(TSplice::TakeRaw<quint8>(Response));
    }
    if (kind == 'B')
        throw EServerFlagsReply();
}

void TClientProtocol::CheckStatus()
{
    const qint32 status = TakeStatus(Response);
    // Stored before it is judged, so Status still tells the code after one of the throws below.
    Status = status;
    switch (status) {
    case 0:
        return;
    case 9:
        throw Exception(QStringLiteral("No switches available"));
    case 11:
        TerminateWithMessage(QStringLiteral("Version ") + VersionText()
                             + QStringLiteral(" is no longer supported. The latest version can be downloaded from ")
                             + QString::fromUtf8(Config::DownloadSite()) + QStringLiteral("."));
        throw EAbort();
    case 13:
        throw Ejection();
    default:
        throw Exception(QStringLiteral("Server error received: ") + QString::number(status));
    }
}

void TClientProtocol::CheckReplyLength(QByteArray& text)
{
    // Too short to hold its own length is damage of the same kind as a length that lies.
    if (text.size() < 4)
        throw Exception(QStringLiteral("Response CRC mismatch"));
    // Taking the number also removes it, so it is compared with the bytes that remain: a 14-byte
    // text must begin with 10.
    const qint32 expected = TSplice::TakeRaw<qint32>(text);
    if (expected < 0 || qsizetype(expected) != text.size())
        throw Exception(QStringLiteral("Response CRC mismatch"));
}

void TClientProtocol::CheckMachineFacts(qsizetype sizeBefore)
{
    // Growth of two bytes or less counts as no facts: from 40 to 42 is refused, to 43 passes.
    if (Request.size() - sizeBefore <= 2) {
        ::ShowMessage(ProductName() + QStringLiteral(" is not supported on this machine"));
        throw Exception(QStringLiteral("eidMachineNotSupported"));
    }
}

void TClientProtocol::WaitForIPInfo()
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the limit right when the system time is changed during the wait.
    const auto start = Clock::now();
    TClientSettings rec = ClientSettings().GetSettings();
    const auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    };
    // The wait is the gateway's to choose, but a reply must not be able to stall the client
    // for days.
    const qint64 waitMs = std::min<qint64>(rec.IPInfoWait, MaxIPInfoWaitMs);
    const auto abandoned = [this] { return Abandon && Abandon->load(); };
    while (rec.IPInfo.isEmpty() && elapsedMs() < waitMs && !abandoned()) {
        QThread::msleep(100);
        rec = ClientSettings().GetSettings();
    }
    // Tested before the information, so an abandoned opening ends silently even if the facts have
    // just arrived.
    if (abandoned())
        throw EAbort();
    if (!rec.IPInfo.isEmpty()) {
        CheckIPBlocked(rec.IPInfo, rec.BlockList);
    } else if (rec.IPInfoLevel == 3) {
        // At level 3 the information is required, so its absence ends the client; at other levels
        // the opening goes on without it.
        TerminateWithMessage(QString());
        throw EAbort();
    }
}

void TClientProtocol::CheckIPBlocked(const QByteArray& ipInfo, const QByteArray& blockList)
{
    TStringMultiArray info;
    TStringMultiArray blocks;
    TSplice::Unpack(ipInfo, info);
    TSplice::Unpack(blockList, blocks);
    // Only the first row of the information is compared; with no rows there are no cells and
    // nothing can match.
    const TStringArray cells = info.isEmpty() ? TStringArray() : info.first();
    for (const TStringArray& row : blocks) {
        // A row without both cells, or naming a cell that is not there, cannot match.
        if (row.size() < 2)
            continue;
        bool ok = false;
        // The second cell of a block row is the zero-based index of the cell to test; text that is
        // no number means cell 0.
        int n = row.at(1).toInt(&ok, 10);
        if (!ok)
            n = 0;
        if (n < 0 || n >= cells.size())
            continue;
        const QByteArray value = UpperAscii(cells.at(n));
        // An empty value is contained in every pattern and would block everyone.
        if (value.isEmpty())
            continue;
        // The cell is sought inside the pattern, not the reverse: pattern "de,fr" with index 2
        // blocks when cell 2 is "FR".
        if (UpperAscii(row.at(0)).contains(value))
            throw EIPBlocked();
    }
}

// ---- worker threads ----

namespace {
std::mutex launcherMutex;
TWorkerThread::TLauncher launcher;
}

void TWorkerThread::SetLauncherForTests(TLauncher l)
{
    std::lock_guard lock(launcherMutex);
    launcher = std::move(l);
}

void TWorkerThread::Start(std::unique_ptr<TWorkerThread> thread)
{
    TLauncher current;
    {
        std::lock_guard lock(launcherMutex);
        // Copied under the lock and called outside it, so a launcher that itself starts a worker
        // does not deadlock.
        current = launcher;
    }
    if (current) {
        current(std::move(thread));
        return;
    }
    // The lambda owns the worker and deletes it after Run. Nobody joins the thread, so its result
    // can be seen only in the settings store.
    std::thread([t = std::move(thread)]() { t->Run(); }).detach();
}

void TWorkerThread::Run() noexcept
{
    // An exception leaving a thread's function would end the whole program.
    try {
        Execute();
    } catch (...) {
        // The fact stays empty; nothing else depends on this thread.
    }
}

void TCPUThread::Execute()
{
    // Gathered before the update is opened, so a failure here leaves the settings untouched.
    const QString speed = QString::fromUtf8(TEnvironment::GetCPUSpeed());
    TSettingsUpdate update;
    update->CPUSpeed = speed;
    update.Commit();
}

void TIPThread::Execute()
{
    const QString address = QString::fromUtf8(TEnvironment::GetPublicIP());
    TSettingsUpdate update;
    update->PublicIP = address;
    update.Commit();
}

void TIPInfoThread::Execute()
{
    // Committing a non-empty value ends the polling in WaitForIPInfo; after a failure that wait
    // runs to its limit.
    const QByteArray info = TEnvironment::GetIPInfo();
    TSettingsUpdate update;
    update->IPInfo = info;
    update.Commit();
}
