#pragma once
// What the Shortlist and Finalized tests share: a logged-in session, the result grid with its
// pager and footer under the screen in one window, the owner events the screen sends, and the
// gateway's record of the table-driven calls.

#include "app_session.h"
#include "support_wait.h"
#include "uiBetDetail.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

struct TOwnerEventRecord {
    QObject* sender;
    int code;
    QString keyword;
    int context;
};

// A click straight on the widget (a state button takes it on its face).
inline void ClickAt(QWidget* w, Qt::MouseButton which = Qt::LeftButton)
{
    if (auto* button = qobject_cast<TStateButton*>(w))
        w = button->Face();
    QTest::mouseClick(w, which, {}, w->rect().center());
}

inline void ClickButton(TStateButton* button, Qt::MouseButton which = Qt::LeftButton)
{
    ClickAt(button, which);
}

class BetScreenTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
        ASSERT_TRUE(master->Open());
        master->MemberName = QStringLiteral("demo");
        master->Password = QStringLiteral("demo");
        RunRequest([&] { master->Login(); });
        ASSERT_EQ(master->Result, 0);
        Gateway().Clear();
        TfmeBetScreen::UrlOpener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        top = new QWidget(host.get());
        grid = new TfmeGrid(host.get(), host.get(), alNone);
        pager = new TfmeGridHeader;
        grid->gdMain->SetOuterHeader(pager);
        grid->gdMain->SetFooter(new TfmeGridFooter);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        top->setFixedHeight(370);
        layout->addWidget(top);
        layout->addWidget(grid, 1);
    }
    void TearDown() override
    {
        host.reset();
        master.reset();
        TfmeBetScreen::UrlOpener = nullptr;
        AppSessionTest::TearDown();
    }

    TOwnerEvent Recorder()
    {
        return [this](QObject* s, int c) {
            if (c == TOwnerCode::ServerSetChanged)
                return;
            events.push_back({s, c, HelpKeyword(s), HelpContext(s)});
        };
    }

    // Puts the screen into the window's top half and shows both.
    void Place(TfmeBetScreen* screen)
    {
        auto* layout = new QVBoxLayout(top);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // The table-driven calls of one screen since the last clear.
    std::vector<QJsonObject> Calls(int screenId, const QString& name = QString())
    {
        std::vector<QJsonObject> out;
        for (const QJsonValue& v : Gateway().Control("GET", "calls").toObject().value("calls").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("screen").toInt() == screenId && (name.isEmpty() || o.value("name").toString() == name))
                out.push_back(o);
        }
        return out;
    }
    // The names of the calls, leaving out the logo fetches of team sub-rows as they are bound.
    std::vector<QString> CallNames(int screenId)
    {
        std::vector<QString> out;
        for (const QJsonObject& o : Calls(screenId))
            if (o.value("name").toString() != QLatin1String("GetTeamLogos"))
                out.push_back(o.value("name").toString());
        return out;
    }
    // The parameters of a call as [name, type] in wire order.
    static std::vector<std::pair<QString, QString>> Signature(const QJsonObject& call)
    {
        std::vector<std::pair<QString, QString>> out;
        for (const QJsonValue& p : call.value("params").toArray())
            out.emplace_back(p.toArray().at(0).toString(), p.toArray().at(1).toString());
        return out;
    }
    static QJsonValue Param(const QJsonObject& call, const QString& name)
    {
        for (const QJsonValue& p : call.value("params").toArray())
            if (p.toArray().at(0).toString() == name)
                return p.toArray().at(2);
        return QJsonValue();
    }
    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const TOwnerEventRecord& e : events)
            out.push_back(e.code);
        return out;
    }
    bool Sent(int code) const
    {
        for (const TOwnerEventRecord& e : events)
            if (e.code == code)
                return true;
        return false;
    }
    QString LastMessage() const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == TOwnerCode::StatusMessage)
                return it->keyword;
        return QString();
    }

    // The level-0 rows of the grid, their record ids in order.
    std::vector<int> RecordIDs() const
    {
        std::vector<int> out;
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i) {
            const TVirtualItem& item = grid->gdMain->GetItem(i);
            if (item.Level == 0)
                out.push_back(static_cast<const TStringArray*>(item.Data)->first().toInt());
        }
        return out;
    }
    int IndexOfRecord(int id) const
    {
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i) {
            const TVirtualItem& item = grid->gdMain->GetItem(i);
            if (item.Level == 0 && static_cast<const TStringArray*>(item.Data)->first().toInt() == id)
                return i;
        }
        return -1;
    }
    // A click on the row's frame, as the member selects a bet.
    void ClickRow(int index)
    {
        QCoreApplication::processEvents();
        TVirtualFrame* frame = grid->gdMain->GetItem(index).Frame;
        ASSERT_NE(frame, nullptr) << "row " << index << " has no frame";
        ClickAt(CellOf(frame));
        QCoreApplication::processEvents();
    }
    // A cell of a row frame that selects the row.
    virtual QWidget* CellOf(TVirtualFrame* frame) = 0;

    void SaveShot(const QString& name)
    {
        const QString dir = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(host->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    QWidget* top = nullptr;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
    std::vector<TOwnerEventRecord> events;
    QList<QUrl> opened;
};
