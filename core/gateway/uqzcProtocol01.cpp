/*
 * Builds the hello, login and screen requests and reads their replies, replacing the session key
 * as it goes. The hello sends half a key, and its reply brings the other half and immediately
 * leaves the finished login in Request. The login reply supplies the session ID, the settings and
 * a new key, and each screen reply then brings the key for the next request. The calls must
 * therefore follow that order, with every reply read before another request is built. Bodies after
 * the hello have an inner layer under SessionKey, inside the outer one added by WrapRequest.
 */
#include "uqzcProtocol01.h"

#include "uqzConfig.h"
#include "uqzEnvironment.h"
#include "uqzSettings.h"
#include "uqzStrings.h"
#include "uqzTimings.h"
#include "uqzUpgrade.h"
#include "uqzWeave.h"

#include <QCoreApplication>
#include <QUuid>
#include <QtEndian>

namespace {
QByteArray TakeBytes(QByteArray& s, int count)
{
    QByteArray out(count, Qt::Uninitialized);
    TSplice::TakeRaw(s, out.data(), count);
    return out;
}

template <typename T>
QByteArray Bytes(const T& text)
{
    // The untaken branch is discarded at compile time, so toUtf8 is required only of QString.
    if constexpr (std::is_same_v<T, QString>)
        return text.toUtf8();
    else
        return QByteArray(text);
}

void AppendList(QByteArray& s, const TStringArray& list)
{
    // The loop is bounded by the same byte that is written, so count and entries agree: a list of
    // 300 sends 44 and then its first 44 entries.
    const quint8 count = quint8(list.size() % 256);
    TSplice::AppendRaw<quint8>(s, count);
    for (int i = 0; i < count; ++i)
        TSplice::AppendField(s, list.at(i));
}
}

QByteArray GUIDBytes(const QUuid& id)
{
    // The parts are 4, 2, 2 and 8 bytes, giving the 16 that ClientGUID holds.
    QByteArray out;
    TSplice::AppendRaw<quint32>(out, id.data1);
    TSplice::AppendRaw<quint16>(out, id.data2);
    TSplice::AppendRaw<quint16>(out, id.data3);
    TSplice::AppendRaw(out, id.data4, 8);
    return out;
}

QByteArray TClientProtocol01::NewHelloKey()
{
    return RandomString(4);
}

QByteArray TClientProtocol01::NewClientGUID()
{
    return GUIDBytes(QUuid::createUuid());
}

TMachineFacts TClientProtocol01::GatherMachineFacts()
{
    TMachineFacts f;
    f.ProgramPath = RunningProgramPath().toUtf8();
    f.DiskFreeGB = Bytes(TEnvironment::GetDiskFreeGB());
    f.DiskSizeGB = Bytes(TEnvironment::GetDiskSizeGB());
    f.Workgroup = Bytes(TEnvironment::GetWorkgroup());
    f.ColourCount = Bytes(TEnvironment::GetColourCount());
    f.OSVersion = Bytes(TEnvironment::GetOSVersion());
    f.ComputerName = Bytes(TEnvironment::GetComputerName());
    f.MemoryMB = Bytes(TEnvironment::GetMemoryMB());
    TEnvironment::GetAdapters(f.Adapters);
    TEnvironment::GetFixedDriveSerials(f.DriveSerials);
    return f;
}

void TClientProtocol01::AppendMachineInfo()
{
    TClientProtocol::AppendMachineInfo();
    const TMachineFacts f = GatherMachineFacts();
    TSplice::AppendField(Request, f.ProgramPath);
    TSplice::AppendField(Request, f.DiskFreeGB);
    TSplice::AppendField(Request, f.DiskSizeGB);
    TSplice::AppendField(Request, f.Workgroup);
    TSplice::AppendField(Request, f.ColourCount);
    TSplice::AppendField(Request, f.OSVersion);
    TSplice::AppendField(Request, f.ComputerName);
    TSplice::AppendField(Request, f.MemoryMB);
    // Measured after the text fields, so that CheckMachineFacts judges the two lists alone.
    const qsizetype before = Request.size();
    AppendList(Request, f.Adapters);
    AppendList(Request, f.DriveSerials);
    CheckMachineFacts(before);
}

void TClientProtocol01::BuildHello()
{
    // This half key must stay in SessionKey until ReadHello completes it.
    SessionKey = NewHelloKey();
    ClientGUID = NewClientGUID();
    // One type byte, 4 key bytes and 16 GUID bytes make 21, and WrapRequest brings that to 27
    // before enciphering. There is no inner layer, since no full key exists yet.
    Request = RequestTypeByte(RequestTypeHello) + SessionKey + ClientGUID;
    WrapRequest(2);
}

void TClientProtocol01::ReadHello()
{
    TClientProtocol::ReadHello();
    Weave(Config::OuterKey(), Response, false);
    CheckReplyLength(Response);
    // Both values are taken before either member changes, so a reply that fails here leaves the
    // hello's GUID and half key in place.
    const QByteArray guid = TakeBytes(Response, 16);
    const QByteArray keyHalf = TakeBytes(Response, 4);
    ClientGUID = guid;
    // Own half first, gateway's half second. The trimming and zero-padding fix the first part at 4
    // bytes, so the key always has 8.
    SessionKey = SessionKey.left(4).leftJustified(4, '\0') + keyHalf;

    // The login goes out under the completed key.
    Request.clear();
    // Appends to whatever Request holds, hence the clear before it. The token then goes in front
    // of the facts, making it the first field of the inner text.
    AppendMachineInfo();
    TSplice::PrependField(Request, Config::LoginToken());
    Weave(SessionKey, Request, true);
    // Prepended after Weave, so the GUID and type byte are covered by the outer layer only. The
    // order on the wire is type, GUID, enciphered login.
    Request.prepend(ClientGUID);
    Request.prepend(RequestTypeByte(RequestTypeLogin));
    WrapRequest(2);
}

void TClientProtocol01::ReadLogin()
{
    TClientProtocol::ReadLogin();
    // Still the key completed in ReadHello. The one carried in this reply takes over only after
    // the settings are committed.
    Weave(SessionKey, Response, false);
    CheckReplyLength(Response);
    const qint32 sessionID = TSplice::TakeRaw<qint32>(Response);
    const QByteArray key = TakeBytes(Response, 8);
    // The whole record is read before anything is stored: a short reply changes nothing.
    const quint16 serverFlags = TSplice::TakeRaw<quint16>(Response);
    const qint32 refreshMs = TSplice::TakeRaw<qint32>(Response);
    const quint8 upgradeOffered = TSplice::TakeRaw<quint8>(Response);
    const quint8 ipInfoLevel = TSplice::TakeRaw<quint8>(Response);
    const qint32 ipInfoWait = TSplice::TakeRaw<qint32>(Response);
    const QByteArray newsURL = TSplice::TakeField(Response);
    const QByteArray gateURL = TSplice::TakeField(Response);
    const QByteArray helpURL = TSplice::TakeField(Response);
    const QByteArray savedMemberName = TSplice::TakeField(Response);
    const QByteArray spareText = TSplice::TakeField(Response);
    const QByteArray blockList = TSplice::TakeField(Response);

    {
        // The commit has to precede WaitForIPInfo, which reads the wait, the level and the block
        // list back from the store.
        TSettingsUpdate update;
        TClientSettings& rec = update.Rec();
        rec.ServerFlags = serverFlags;
        rec.RefreshMs = refreshMs;
        rec.UpgradeOffered = upgradeOffered;
        rec.IPInfoLevel = ipInfoLevel;
        rec.IPInfoWait = ipInfoWait;
        rec.NewsURL = QString::fromUtf8(newsURL);
        rec.GateURL = QString::fromUtf8(gateURL);
        rec.HelpURL = QString::fromUtf8(helpURL);
        rec.SavedMemberName = QString::fromUtf8(savedMemberName);
        rec.SpareText = spareText;
        rec.BlockList = blockList;
        update.Commit();
    }
    SessionID = sessionID;
    SessionKey = key;
    // Comes last and may raise for a blocked or missing IP fact. The settings, session ID and new
    // key are already stored by then.
    WaitForIPInfo();
}

void TClientProtocol01::BuildRequest()
{
    TClientProtocol::BuildRequest();
    ITimings& t = Timings();
    // These values come from the timings record and describe the earlier exchange, so each screen
    // request reports on the one before it. GetServerInt must stay last because it disarms the
    // record, after which the base class refuses another request until it is armed again.
    const double serverTimeA = t.GetServerTimeA();
    const double deltaA = t.GetDeltaA();
    const double deltaB = t.GetDeltaB();
    const double clientMs = t.ClientMs();
    const double operationMs = t.OperationMs();
    const quint8 previousMethod = t.GetMethodID();
    const quint8 previousScreen = t.GetScreenID();
    const auto replyText = t.GetReplyText();
    const qint32 replyInt = t.GetReplyInt();
    const double serverValue = t.GetServerValue();
    const auto serverText = t.GetServerText();
    const qint32 serverInt = t.GetServerInt();  // disarms the record

    QByteArray head;
    // The fixed-size values take 60 bytes: four single bytes, six doubles and two 32-bit integers.
    // The other 20 leave room for what AppendField adds around the two texts.
    head.reserve(80 + replyText.size() + serverText.size());
    TSplice::AppendRaw<quint8>(head, previousScreen);
    TSplice::AppendRaw<quint8>(head, previousMethod);
    TSplice::AppendRaw<double>(head, operationMs);
    TSplice::AppendRaw<double>(head, clientMs);
    TSplice::AppendRaw<double>(head, deltaB);
    TSplice::AppendRaw<double>(head, deltaA);
    TSplice::AppendRaw<double>(head, serverTimeA);
    TSplice::AppendRaw<qint32>(head, replyInt);
    TSplice::AppendRaw<double>(head, serverValue);
    TSplice::AppendRaw<qint32>(head, serverInt);
    TSplice::AppendField(head, replyText);
    TSplice::AppendField(head, serverText);
    // The head opens with the screen and method from the timings record and closes with those of
    // this request.
    TSplice::AppendRaw<quint8>(head, ScreenID);
    TSplice::AppendRaw<quint8>(head, MethodID);

    // Works on a copy, so Payload keeps its plain content.
    QByteArray data = Payload;
    data.prepend(head);
    Weave(SessionKey, data, true);
    // Added after Weave, so the session ID and GUID lie outside the inner layer. The result reads
    // type, GUID, session ID, enciphered head and payload.
    TSplice::PrependRaw<qint32>(data, SessionID);
    data.prepend(ClientGUID);
    data.prepend(RequestTypeByte(RequestTypeScreen));
    Request = std::move(data);
    WrapRequest(RouteGroup(ScreenID));
}

void TClientProtocol01::ReadBody()
{
    Weave(SessionKey, Response, false);
    // The length counts the compressed bytes, so it must be checked and removed before Decompress
    // sees the text.
    CheckReplyLength(Response);
    Response = Compression().Decompress(Response);
    // Everything is read before anything is stored, so a body that ends early leaves the session
    // ID, key and flags as they were.
    const quint8 flags = TSplice::TakeRaw<quint8>(Response);
    const qint32 sessionID = TSplice::TakeRaw<qint32>(Response);
    const QByteArray key = TakeBytes(Response, 8);
    const double serverTimeA = TSplice::TakeRaw<double>(Response);
    const qint32 replyInt = TSplice::TakeRaw<qint32>(Response);
    const QByteArray replyText = TSplice::TakeField(Response);

    {
        TSettingsUpdate update;
        // This reply carries only the low byte, so the high one is kept: 0x1234 with 0x56 becomes
        // 0x1256. The login and kind "B" replies set all 16 bits.
        update->ServerFlags = quint16((update->ServerFlags & 0xFF00) | flags);
        SessionID = sessionID;
        SessionKey = key;
        update.Commit();
    }
    ITimings& t = Timings();
    // The next BuildRequest sends these three values back to the gateway in its head.
    t.SetServerTimeA(serverTimeA);
    t.SetReplyInt(replyInt);
    t.SetReplyText(replyText);
}
