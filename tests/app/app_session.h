#pragma once
// A gateway session for the application's tests: the run back at its start, the two address
// threads run in place (the second-long CPU measurement left out), and a login that does not
// wait for the geolocation. Also what every screen fixture shares: the recorder of the owner
// events a screen or area sends, and the member's click on a widget.

#include "../core/protocol_wire.h"
#include "support_gateway.h"
#include "support_wait.h"
#include "uZVKCodes.h"
#include "uZVKScreen.h"
#include "uqzBase.h"
#include "uiBase.h"
#include "uiEntry.h"
#include "uqzStateButton.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

// The screen requests among the gateway's records, as "screen.method".
inline QList<QByteArray> Calls(const QJsonArray& requests)
{
    QList<QByteArray> calls;
    for (const QJsonValue& r : requests) {
        const QJsonObject o = r.toObject();
        if (o.value("type").toString() == QLatin1String("request"))
            calls << QByteArray::number(o.value("screen").toInt()) + "." + QByteArray::number(o.value("method").toInt());
    }
    return calls;
}

// A click as the member makes it: at the widget's centre unless At; a state button takes it on
// its face.
inline void ClickWidget(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint())
{
    if (auto* b = qobject_cast<TStateButton*>(w))
        w = b->Face();
    QTest::mouseClick(w, button, {}, at.isNull() ? w->rect().center() : at);
}

// Records per page as the member types them, and what a page or closing request must send for
// each: the server takes 1 to 999, whatever the edit's own design range.
struct TRecordsCase {
    const char* typed;
    int sent;
};
inline constexpr TRecordsCase RecordsCases[] = {{"0", 1}, {"1500", 999}, {"99999", 999}, {"250", 250}, {"25", 25}};

// An owner event as it was sent, with the sender's help keyword and kind at that moment (the
// status bar takes them from the sender and clears them).
struct TOwnerRecord {
    QPointer<QObject> sender;
    int code;
    QString keyword;
    int context;
};

// Records the owner events that a screen or an area sends to the handler Recorder() gives.
class TOwnerRecorder {
public:
    // Codes left out of the record (120 comes with every reply).
    std::set<int> Ignored;
    std::vector<TOwnerRecord> events;

    TOwnerEvent Recorder()
    {
        return [this](QObject* s, int c) {
            if (!Ignored.count(c))
                events.push_back({s, c, HelpKeyword(s), HelpContext(s)});
        };
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const TOwnerRecord& e : events)
            codes.push_back(e.code);
        return codes;
    }
    bool Sent(int code) const { return Last(code) != nullptr; }
    // The latest event of a code; none when it was not sent.
    const TOwnerRecord* Last(int code) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }
    // The text of the latest status message; empty when none came.
    QString LastMessage() const
    {
        const TOwnerRecord* e = Last(TOwnerCode::StatusMessage);
        return e ? e->keyword : QString();
    }
};

class AppSessionTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
        workers.run = {"TIPThread", "TIPInfoThread"};
        Gateway().SetSettings({{"ip_info_wait", 0}});
    }
    void TearDown() override { ResetRun(); }

    // The demo member logged in on a master of its own: the session most screens start from.
    // Call through ASSERT_NO_FATAL_FAILURE.
    static void LogInDemo(std::unique_ptr<TZVKMaster>& master)
    {
        master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
        ASSERT_TRUE(master->Open());
        master->MemberName = QStringLiteral("demo");
        master->Password = QStringLiteral("demo");
        RunRequest([&] { master->Login(); });
        ASSERT_EQ(master->Result, 0);
    }

    TWorkerCapture workers;
};
