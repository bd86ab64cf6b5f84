#pragma once
// What the Shortlist and Finalized tests share: a logged-in session, the result grid with its
// pager and footer under the screen in one window, the owner events the screen sends, and the
// gateway's record of the table-driven calls.

#include "app_session.h"
#include "shared_grid.h"
#include "drawn_chart.h"
#include "support_picture.h"
#include "support_wait.h"
#include "uiBetDetail.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

class BetScreenTest : public AppSessionTest, protected TOwnerRecorder {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        Ignored = {TOwnerCode::ServerSetChanged};   // after every call; the area's business
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
        Gateway().Clear();
        TfmeBetScreen::UrlOpener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        const TScreenColumn column = NewScreenColumn(host.get(), 370);
        top = column.top;
        grid = column.shared.grid;
        pager = column.shared.pager;
    }
    void TearDown() override
    {
        CloseAsTheMemberArea(host);
        master.reset();
        TfmeBetScreen::UrlOpener = nullptr;
        AppSessionTest::TearDown();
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
        ClickWidget(CellOf(frame));
        QCoreApplication::processEvents();
    }
    // A cell of a row frame that selects the row.
    virtual QWidget* CellOf(TVirtualFrame* frame) = 0;

    // The shown bet's odds axis for each known range, as drawn.
    void ExpectOddsAxesDrawn(TfmeBetScreen* screen)
    {
        TBetChart* ch = screen->Head->chOdds;
        ::ExpectOddsAxesDrawn(screen->cbLogOdds, ch, ch->axisLeft,
                              [](const QJsonObject& fields) { Gateway().Next({{"fields", fields}}); });
    }

    // With no bet shown, the area above the grid shows the hint: the bet panel is hidden and the
    // window paints the hint's text.
    ::testing::AssertionResult HintShown(TfmeBetScreen* screen, const QString& text)
    {
        QCoreApplication::processEvents();
        if (screen->pnlBet->isVisible())
            return ::testing::AssertionFailure() << "the bet panel is shown";
        if (!screen->lblHint->isVisible())
            return ::testing::AssertionFailure() << "neither the bet nor the hint is shown";
        if (screen->lblHint->text() != text)
            return ::testing::AssertionFailure() << "the hint reads " << screen->lblHint->text().toStdString();
        const int ink = InkIn(host->grab().toImage(), PlaceIn(host.get(), screen->lblHint));
        if (ink < 50)
            return ::testing::AssertionFailure() << "the hint is not painted (" << ink << " dark pixels)";
        return ::testing::AssertionSuccess();
    }

    // A right click where the mouse really lands on a spin box: its inner line edit.
    void RightClickInside(QAbstractSpinBox* edit)
    {
        QLineEdit* line = edit->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        QTest::mouseClick(line, Qt::RightButton, {}, line->rect().center());
    }
    // The records per page the closing request sent for what the member typed, for each case.
    void ClosingSendsRecordsInRange(TfmeBetScreen* screen, int screenId)
    {
        for (const TRecordsCase& c : RecordsCases) {
            SCOPED_TRACE(c.typed);
            screen->ShowFrame();
            QCoreApplication::processEvents();
            Gateway().Clear();
            screen->edRecords->setFocus();
            screen->edRecords->selectAll();
            QTest::keyClicks(screen->edRecords, QString::fromLatin1(c.typed));
            screen->HideFrame();
            const std::vector<QJsonObject> closes = Calls(screenId, QStringLiteral("Close"));
            ASSERT_EQ(closes.size(), 1u);
            EXPECT_EQ(Param(closes[0], QStringLiteral("RecordsPerPage")).toInt(), c.sent);
        }
    }

    // Keeps the picture of the window as an artefact, and gives it for the checks of what it shows.
    QImage SaveShot(const QString& name)
    {
        QCoreApplication::processEvents();
        return KeepShot(host.get(), name + QStringLiteral(".png"));
    }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    QWidget* top = nullptr;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
    QList<QUrl> opened;
};
