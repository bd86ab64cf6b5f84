#pragma once
// The base of every request object: the one call path to the gateway, the owner notifications,
// the session open, and the table-driven exchange that every screen method runs.

#include "uqzClientGate.h"
#include "uqzGlobals.h"
#include "uqzStrings.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <variant>
#include <vector>

class TProxy;

// Codes a request object sends to its owner.
struct TProxyEvent {
    static constexpr int SessionConnected = 119;
    static constexpr int ServerSetChanged = 120;  // every call ends with it: check the server bits
    static constexpr int SessionEjected = 125;
};

// Results of a method that are the client's own, not the server's.
struct TProxyResult {
    static constexpr qint32 OK = 0;
    static constexpr qint32 LocalFailure = 3;
    static constexpr qint32 Ejected = 13;
};

// The refresh period of the screens (ms); areas read it when they are built. The login of the
// first session replaces it.
extern qint32 RefreshInterval;
constexpr qint32 DefaultRefreshInterval = 45345;

// The path of the gateway's entry under the service URL.
inline constexpr char GatewayEntryPath[] = "/gate/qzgate.dll/gate";

// ---- the wire description of a method ----

// One field of request object T as it travels: byte, int32, double, UTF-8 text or raw bytes.
template <class T>
using TFieldRef = std::variant<quint8 T::*, qint32 T::*, double T::*, QString T::*, QByteArray T::*>;

template <class T>
using TFieldList = std::vector<TFieldRef<T>>;

template <class T>
TFieldList<T> operator+(TFieldList<T> a, const TFieldList<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A closing method clears the object whatever the result; every other method takes its reply
// fields only on success.
enum class TReplyRule { Fields, Clear };

template <class T>
struct TMethodDef {
    quint8 MethodID;
    TFieldList<T> Sends;
    TFieldList<T> Reads;
    TReplyRule Rule = TReplyRule::Fields;
};

class TProxy {
public:
    using TNotify = std::function<void(TProxy* Sender, int Code)>;

    explicit TProxy(TNotify OnNotify);
    virtual ~TProxy();
    TProxy(const TProxy&) = default;
    TProxy& operator=(const TProxy&) = default;

    virtual bool Close() = 0;
    virtual bool Open() = 0;

    TNotify OnNotify;
    qint32 Result = 0;
    QByteArray State;  // the server's token: paged and account methods send it last and get it back

    // The one path to the gateway: notifies 125 on ejection (the reply then reads result 13)
    // and 120 last, also when the exchange fails.
    void Call(quint8 ScreenID, quint8 MethodID, TCall& Call);

    // Open, or the silent abort when it could not.
    static void OpenOrAbort(TProxy& Proxy);
    // Empties State, then Close, or the silent abort when it could not.
    static void CloseOrAbort(TProxy& Proxy);

    // Opens the gateway session: protocol, gate, hello and login; notifies 119.
    void Connect();
    // Sends the session's hello and login ahead, for the first Connect (the gate's
    // InitializeEarly): the program calls it before it builds its window.
    static void ConnectEarly();
    // The gate's OnBlocked: tells the server this machine's address is blocked. Runs inside
    // the gate's lock, straight through Execute: no notification, the reply is not read.
    void ReportBlocked(void* Sender);

protected:
    void Notify(int Code);

    // One method of request object T: packs Sends, calls, takes Result and then Reads (or
    // clears). Never raises: any failure leaves Result 3.
    template <class T>
    void Exchange(const TMethodDef<T>& Method);

    // Takes the next reply field into the member; T's grid takes it with ReadGrid.
    template <class T>
    void TakeField(QByteArray& Reply, const TFieldRef<T>& Field);

    // Every field of T back to its first value; the handler and State stay.
    template <class T>
    static void ResetFields(T& Self)
    {
        TNotify notify = std::move(Self.OnNotify);
        QByteArray state = std::move(Self.State);
        Self = T(notify);
        Self.State = std::move(state);
    }
};

// The base of the paged list screens.
class TGridProxy : public TProxy {
public:
    using TProxy::TProxy;

    qint32 Count = 0;  // rows in the current page
    QByteArray Grid;   // the current page as a packed table

    // An empty grid field keeps the page shown while it still has rows.
    void ReadGrid(QByteArray& Reply);
};

// ---- template definitions ----

template <class T>
void TProxy::TakeField(QByteArray& Reply, const TFieldRef<T>& Field)
{
    T& self = static_cast<T&>(*this);
    if constexpr (std::is_base_of_v<TGridProxy, T>) {
        const QByteArray T::*grid = &T::Grid;
        if (const auto* bytes = std::get_if<QByteArray T::*>(&Field); bytes && *bytes == grid) {
            self.ReadGrid(Reply);
            return;
        }
    }
    std::visit(
        [&](auto member) {
            auto& value = self.*member;
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, QByteArray>)
                value = TSplice::TakeField(Reply);
            else if constexpr (std::is_same_v<V, QString>)
                value = QString::fromUtf8(TSplice::TakeField(Reply));
            else
                value = TSplice::TakeRaw<V>(Reply);
        },
        Field);
}

template <class T>
void TProxy::Exchange(const TMethodDef<T>& Method)
{
    T& self = static_cast<T&>(*this);
    try {
        // A payload may carry a secret (the password): it is built in one buffer that never
        // has to grow, so no copy is left behind, and wiped once the call is over.
        TCall call;
        const TWipeOnExit wipe(call.Payload);
        qsizetype size = 0;
        for (const TFieldRef<T>& field : Method.Sends)
            std::visit(
                [&](auto member) {
                    using V = std::decay_t<decltype(self.*member)>;
                    if constexpr (std::is_same_v<V, QByteArray>)
                        size += 4 + (self.*member).size();
                    else if constexpr (std::is_same_v<V, QString>)
                        size += 4 + 3 * (self.*member).size();  // UTF-8 at most 3 bytes a unit
                    else
                        size += qsizetype(sizeof(V));
                },
                field);
        call.Payload.reserve(size);
        for (const TFieldRef<T>& field : Method.Sends)
            std::visit(
                [&](auto member) {
                    const auto& value = self.*member;
                    using V = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<V, QByteArray>) {
                        TSplice::AppendField(call.Payload, value);
                    } else if constexpr (std::is_same_v<V, QString>) {
                        QByteArray utf8 = value.toUtf8();
                        TSplice::AppendField(call.Payload, utf8);
                        SecureWipe(utf8);
                    } else {
                        TSplice::AppendRaw<V>(call.Payload, value);
                    }
                },
                field);
        Call(T::ScreenID, Method.MethodID, call);
        Result = TSplice::TakeRaw<qint32>(call.Reply);
        if (Method.Rule == TReplyRule::Clear) {
            self.Clear();
            return;
        }
        if (Result != TProxyResult::OK)
            return;
        for (const TFieldRef<T>& field : Method.Reads)
            TakeField<T>(call.Reply, field);
    } catch (...) {
        Result = TProxyResult::LocalFailure;
    }
}
