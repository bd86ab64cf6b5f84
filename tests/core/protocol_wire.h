#pragma once
// The gateway's side of the wire, written out for the protocol tests: replies built byte by
// byte, requests taken apart, a transport that answers from a script and a presenter that
// records every message.

#include "ucProtocol01.h"
#include "uqzClientGate.h"
#include "uqzCompression.h"
#include "uqzConfig.h"
#include "uqzSettings.h"
#include "uqzStrings.h"
#include "uqzTerminate.h"
#include "uqzTimings.h"
#include "uqzWeave.h"

#include <QByteArray>
#include <QStringList>

#include <deque>
#include <functional>

namespace wire {

inline QByteArray W(const QByteArray& salt, QByteArray data)
{
    Weave(salt, data, true);
    return data;
}
inline QByteArray UnW(const QByteArray& salt, QByteArray data)
{
    Weave(salt, data, false);
    return data;
}
template <typename T>
QByteArray Raw(T v)
{
    QByteArray s;
    TSplice::AppendRaw<T>(s, v);
    return s;
}
inline QByteArray I32(qint32 v) { return Raw<qint32>(v); }
inline QByteArray U16(quint16 v) { return Raw<quint16>(v); }
inline QByteArray U8(quint8 v) { return Raw<quint8>(v); }
inline QByteArray F64(double v) { return Raw<double>(v); }
inline QByteArray Field(const QByteArray& v)
{
    QByteArray s;
    TSplice::AppendField(s, v);
    return s;
}
// The int32 count of what follows, then it.
inline QByteArray Counted(const QByteArray& v, int lie = 0) { return I32(qint32(v.size()) + lie) + v; }

inline QByteArray Outer() { return Config::OuterKey(); }

// 64 printable one-byte characters: letters beyond ASCII, and the ones XML has to escape.
inline QString LatinAlphabet()
{
    return QStringLiteral("\u00e9<>&\"' \u00ff\u00a0\u00e0\u00e7\u00f1\u00f6\u00fc\u00df\u00c6\u00d8\u00de"
                          "\u00bf\u00a1\u00a7\u00b1\u00d7\u00f7\u00b0\u00b5\u00b6\u00b7\u00bb\u00ab"
                          "abcdefghijklmnopqrstuvwxyzABCDEFGH");
}

// A KESTRANO_* setting of the environment, replaced for the life of the object.
class TScopedSetting {
public:
    TScopedSetting(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~TScopedSetting()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    TScopedSetting(const TScopedSetting&) = delete;
    TScopedSetting& operator=(const TScopedSetting&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Kind letter and status, then the rest; kind "A" wraps it all in the outer information block.
struct THeader {
    char kind = 'C';
    QByteArray status = "0000";
    bool outerBlock = false;
    QByteArray serverText;
    qint32 serverInt = 0;
    double serverValue = 0;
    double serverTimeB = 0;
};

inline QByteArray WithHeader(const THeader& h, const QByteArray& rest)
{
    const QByteArray inner = QByteArray(1, h.kind) + h.status + rest;
    if (!h.outerBlock)
        return inner;
    return "A" + W(Outer(), Field(h.serverText) + I32(h.serverInt) + F64(h.serverValue) + F64(h.serverTimeB) + inner);
}

inline QByteArray HelloReply(const QByteArray& guid, const QByteArray& keyHalf, const THeader& h = {}, int lie = 0)
{
    return WithHeader(h, W(Outer(), Counted(guid + keyHalf, lie)));
}

struct TLogin {
    qint32 sessionID = 4711;
    QByteArray newKey = "LOGINkey";
    quint16 serverFlags = 0x017F;
    qint32 refreshMs = 30000;
    quint8 upgradeOffered = 1;
    quint8 ipInfoLevel = 0;
    qint32 ipInfoWait = 0;
    QByteArray newsURL = "http://news.example/";
    QByteArray gateURL = "http://127.0.0.1:1/session/gate";
    QByteArray helpURL = "http://help.example/";
    QByteArray savedMemberName = " ";
    QByteArray spareText = "spare";
    QByteArray blockList;
};

inline QByteArray LoginData(const TLogin& l)
{
    return I32(l.sessionID) + l.newKey + U16(l.serverFlags) + I32(l.refreshMs) + U8(l.upgradeOffered)
           + U8(l.ipInfoLevel) + I32(l.ipInfoWait) + Field(l.newsURL) + Field(l.gateURL) + Field(l.helpURL)
           + Field(l.savedMemberName) + Field(l.spareText) + Field(l.blockList);
}

inline QByteArray LoginReply(const QByteArray& sessionKey, const TLogin& l, const THeader& h = {}, int lie = 0)
{
    return WithHeader(h, W(sessionKey, Counted(LoginData(l), lie)));
}

struct TBody {
    quint8 flags = 0x3F;
    qint32 sessionID = 4712;
    QByteArray newKey = "BODYkey1";
    double serverTimeA = 12.5;
    qint32 replyInt = 77;
    QByteArray replyText = "reply text";
    QByteArray screenReply = I32(0) + Field("answer");
};

inline QByteArray Inflated(const TBody& b)
{
    return U8(b.flags) + I32(b.sessionID) + b.newKey + F64(b.serverTimeA) + I32(b.replyInt) + Field(b.replyText)
           + b.screenReply;
}

inline QByteArray BodyReply(const QByteArray& sessionKey, const TBody& b, const THeader& h = {}, int lie = 0)
{
    return WithHeader(h, W(sessionKey, Counted(TCompression::Compress(Inflated(b)), lie)));
}

inline QByteArray FlagsReply(quint16 flags, const QByteArray& screenReply, const QByteArray& status = "0000")
{
    return "B" + status + W(Outer(), U16(flags) + screenReply);
}

// A request taken apart: route letter, the frame's length and version, and the body.
struct TFrame {
    char route = 0;
    qint32 length = 0;
    quint8 major = 0;
    quint8 minor = 0;
    QByteArray body;
};

inline TFrame Unwrap(const QByteArray& request)
{
    TFrame f;
    f.route = request.at(0);
    QByteArray outer = UnW(Outer(), request.mid(1));
    f.length = TSplice::TakeRaw<qint32>(outer);
    f.major = TSplice::TakeRaw<quint8>(outer);
    f.minor = TSplice::TakeRaw<quint8>(outer);
    f.body = outer;
    return f;
}

}  // namespace wire

// The protocol with its random parts and machine facts fixed.
class TFixedProtocol : public TClientProtocol01xx {
public:
    QByteArray helloKey = "!#$%";
    QByteArray guid = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    TMachineFacts facts = DefaultFacts();

    static TMachineFacts DefaultFacts()
    {
        TMachineFacts f;
        f.ProgramPath = "/opt/kestrano/kestrano";
        f.DiskFreeGB = "12.5";
        f.DiskSizeGB = "100.0";
        f.Workgroup = "HOME";
        f.ColourCount = "16777216";
        f.OSVersion = "Linux 6.1";
        f.ComputerName = "PC1";
        f.MemoryMB = "8192.0";
        f.Adapters = {QByteArray("10.0.0.2\x92" "AA-BB-CC-DD-EE-FF\x92")};
        f.DriveSerials = {QByteArray("1A2B3C4D")};
        return f;
    }

protected:
    QByteArray NewHelloKey() override { return helloKey; }
    QByteArray NewClientGUID() override { return guid; }
    TMachineFacts GatherMachineFacts() override { return facts; }
};

// Every message the core shows, in order.
class TRecordingPresenter : public IPresenter {
public:
    QStringList messages;
    int hides = 0;
    int quits = 0;
    QList<int> quitStatuses;   // the status of each quit asked for
    TRecordingPresenter() { SetPresenter(this); }
    ~TRecordingPresenter() override { SetPresenter(nullptr); }
    void HideMainWindow() override { ++hides; }
    void ShowMessage(const QString&, const QString& text) override { messages << text; }
    void RequestQuit(int Status) override
    {
        ++quits;
        quitStatuses << Status;
    }
};

// A transport that answers from a script (or a function) and records what it was sent.
class TScriptedGate : public TRemoteServerGate {
public:
    std::deque<QByteArray> replies;
    std::function<QByteArray(const QByteArray&)> answer;
    QList<QByteArray> sent;
    QStringList urls;  // the address of each call
    QString url;

    void SetURL(const QString& u) override { url = u; }
    QString URL() const override { return url; }
    QString Send(const QString& text) override
    {
        sent << text.toLatin1();
        urls << url;
        if (answer)
            return QString::fromLatin1(answer(text.toLatin1()));
        if (replies.empty())
            throw ESOAPError(QStringLiteral("no scripted reply"));
        const QByteArray r = replies.front();
        replies.pop_front();
        return QString::fromLatin1(r);
    }
};

// Worker threads run where the test says: by default they are dropped; the names in run are
// run at once, on the caller's thread.
struct TWorkerCapture {
    QList<QByteArray> started;
    QList<QByteArray> run;
    TWorkerCapture()
    {
        TWorkerThread::SetLauncherForTests([this](std::unique_ptr<TWorkerThread> t) {
            started << t->Name();
            if (run.contains(t->Name()))
                t->Run();
        });
    }
    ~TWorkerCapture() { TWorkerThread::SetLauncherForTests(nullptr); }
};

// A packed table of the given rows.
inline QByteArray PackedTable(const TStringMultiArray& rows)
{
    QByteArray s;
    const qint32 columns = rows.isEmpty() ? 0 : qint32(rows.first().size());
    for (const TStringArray& row : rows)
        for (const QByteArray& cell : row)
            TSplice::AppendField(s, cell);
    TSplice::WriteHeader(s, qint32(rows.size()), columns);
    return s;
}

// The timing record with every figure back at zero and no operation open.
inline void ResetTimings()
{
    ITimings& t = Timings();
    t.StopOperation();
    t.ClearOperationMs();
    t.ClearRequestMs();
    t.SetServerInt(0);
    t.SetServerText({});
    t.SetServerValue(0);
    t.SetMethodID(0);
    t.SetScreenID(0);
    t.SetReplyInt(0);
    t.SetReplyText({});
    t.SetServerTimeA(0);
    t.SetServerTimeB(0);
}

// A fresh run: nothing terminated, the build kind of the program, empty records.
inline void ResetRun()
{
    BuildKind = 2;
    ResetTerminatingForTests();
    ClientSettings().SetSettings(TClientSettings{}, false);
    ResetTimings();
}
