#pragma once
// A logged-in member for the screens' tests: the session opened through a master of the
// test's own, the sample member logged in, and the shared result grid with its pager bar
// and footer as the member area builds them. Owner events are recorded with the sender's
// help keyword and kind at the time they were sent.

#include "app_session.h"
#include "shared_grid.h"
#include "support_picture.h"
#include "support_wait.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiScreen.h"
#include "uqzStateButton.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

// A click as the member makes it (the shared one, under the name these tests use).
inline void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = QPoint())
{
    ClickWidget(w, button, at);
}

inline void Click(TStateButton* b, Qt::MouseButton button = Qt::LeftButton)
{
    ClickWidget(b, button);
}

class MemberScreenTest : public AppSessionTest, protected TOwnerRecorder {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
        ASSERT_TRUE(master->Open());
        const TClientSettings settings = ClientSettings().GetSettings();
        master->MemberName = QStringLiteral("demo");
        master->Password = QStringLiteral("demo");
        master->PublicIP = settings.PublicIP;
        master->CPUSpeed = settings.CPUSpeed;
        master->IPInfo = settings.IPInfo;
        RunRequest([&] { master->Login(); });
        ASSERT_EQ(master->Result, 0) << QJsonDocument(Gateway().Requests()).toJson().toStdString();
        host = std::make_unique<QWidget>();
        host->resize(760, 600);
        screenPanel = new QWidget(host.get());
        screenPanel->setGeometry(0, 0, 760, 330);
        grid = new TfmeGrid(host.get(), host.get(), alNone);
        grid->setGeometry(0, 330, 760, 270);
        grid->gdMain->SetOuterHeader(new TfmeGridHeader());
        grid->gdMain->SetFooter(new TfmeGridFooter());
        Gateway().Clear();
    }
    void TearDown() override
    {
        CloseAsTheMemberArea(host);
        master.reset();
        AppSessionTest::TearDown();
    }

    // The table-driven calls of a screen since the last clear: [method name, params by name].
    struct TCallRecord {
        QString name;
        QJsonObject params;
        int result;
    };
    std::vector<TCallRecord> Calls(int screen)
    {
        std::vector<TCallRecord> out;
        const QJsonArray calls = Gateway().Control("GET", "calls").toObject().value("calls").toArray();
        for (const QJsonValue& v : calls) {
            const QJsonObject c = v.toObject();
            if (c.value("screen").toInt() != screen)
                continue;
            QJsonObject params;
            for (const QJsonValue& p : c.value("params").toArray())
                params.insert(p.toArray().at(0).toString(), p.toArray().at(2));
            out.push_back({c.value("name").toString(), params, c.value("result").toInt()});
        }
        return out;
    }
    QStringList CallNames(int screen)
    {
        QStringList names;
        for (const TCallRecord& c : Calls(screen))
            names << c.name;
        return names;
    }
    // The codes asked of the master for their texts.
    int MessageTextRequests()
    {
        int n = 0;
        for (const QJsonValue& r : Gateway().Requests())
            if (r.toObject().value("screen").toInt() == 1 && r.toObject().value("method").toInt() == 1)
                ++n;
        return n;
    }
    // Keeps the picture of the widget as an artefact, and gives it for the checks of what it shows.
    QImage SaveScreenshot(QWidget* widget, const QString& name)
    {
        return KeepShot(widget, name);
    }
    TfmeGridHeader* Pager() { return static_cast<TfmeGridHeader*>(grid->gdMain->OuterHeader()); }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    QWidget* screenPanel = nullptr;
    TfmeGrid* grid = nullptr;
};
