// Server text is never markup: with every text of every screen's replies marked up by the test
// gateway, the whole client is walked as a member walks it (the terms, the login error box,
// every member screen, a bet's detail, team details, the Odds Discovery dialogs from Search,
// Shortlist and Finalized, the status bar), and no visible label, button, text edit, hint or
// message box may read the markup, while the server's texts on each show it as it stands.
#include "app_session.h"
#include "support_browser.h"
#include "support_markup.h"
#include "support_wait.h"

#include "uFormTools.h"
#include "uiAnalysis.h"
#include "uiBase.h"
#include "uiBetDetail.h"
#include "uiCustomSearch.h"
#include "uiDiscovery.h"
#include "uiDiscoveryChart.h"
#include "uiDiscoveryRow.h"
#include "uiEntry.h"
#include "uiFavouriteRow.h"
#include "uiFavourites.h"
#include "uiFinalized.h"
#include "uiFinalizedRow.h"
#include "uiGrid.h"
#include "uiGridCells.h"
#include "uiHistory.h"
#include "uiInboxRow.h"
#include "uiMain.h"
#include "uiMember.h"
#include "uiMemberDetails.h"
#include "uiMenuOption.h"
#include "uiODDialog.h"
#include "uiOverview.h"
#include "uiOverviewRow.h"
#include "uiSearch.h"
#include "uiSearchRow.h"
#include "uiTerms.h"
#include "uiShortlist.h"
#include "uiShortlistRow.h"
#include "uqzGroupBar.h"
#include "uqzOLEControl.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A widget the step expects to show the probe, by what the member would call it.
struct TExpected {
    const char* what;
    // May be null: ExpectPlain tests the pointer before it asks the survey, so a row that was
    // never found fails under its own name in "what" instead of crashing the sweep.
    const QWidget* widget;
};

class PlainTextSweep : public AppSessionTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so what this fixture installs lives
        // inside the base session.
        AppSessionTest::SetUp();
        SetBrowserFactory([](QWidget* parent) { return new TInstantBrowser(parent); });
        tools = std::make_unique<TFormTools>();
        // Both openers are static and outlive the fixture, so TearDown must put them back to null.
        // Returning true reports success without opening an address.
        TfmeBetScreen::UrlOpener = [](const QUrl&) { return true; };
        TfmeDiscovery::UrlOpener = [](const QUrl&) { return true; };
        SetPresenter(&presenter);
        // Markup goes on before the test builds the window, so the terms and the login error are
        // already marked when they arrive.
        Gateway().Control("POST", "markup", QJsonObject{{"text", Probe}});
    }
    void TearDown() override
    {
        // The window goes first, while the presenter, the openers and the tools are still in place
        // for whatever its destruction calls.
        form.reset();
        SetPresenter(nullptr);
        TfmeBetScreen::UrlOpener = nullptr;
        TfmeDiscovery::UrlOpener = nullptr;
        tools.reset();
        SetBrowserFactory({});
        AppSessionTest::TearDown();
    }

    // Dereferences form unchecked, so this and the helpers built on it work only once the test has
    // created the window.
    TfmeMember* Member() const { return form->ClientFrame->MemberArea; }
    TfmeGrid* Grid() const { return Member()->Grid; }
    template <class T>
    T* Screen(TMemberScreen which) const
    {
        // The cast gives null when the screen is not a T. A base class will do: Shortlist and
        // Finalized are both fetched as TfmeBetScreen.
        return dynamic_cast<T*>(Member()->Screen(which));
    }
    template <class T>
    T* Row(int index) const
    {
        // The screens share this one grid, so the row type must match the screen that is open. The
        // result is null for an index past the end, a frame not yet created or a row of another
        // type.
        TVirtualGrid* g = Grid()->gdMain;
        return index < g->ItemCount() ? dynamic_cast<T*>(g->GetItem(index).Frame) : nullptr;
    }

    void Open(TMenuEntry entry)
    {
        TfmeMember* area = Member();
        // An entry sits below a group, so the three groups are expanded and pending events run
        // before the entry's frame is read.
        for (TMenuEntry group : {TMenuEntry::Profile, TMenuEntry::Trade, TMenuEntry::Performance})
            area->menuScreens->Expand(area->MenuIndex(group), 0, false);
        QApplication::processEvents();
        auto* option = dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(area->MenuIndex(entry)).Frame);
        // A failed ASSERT leaves only this helper, not the test; the title check in the step loop
        // is what stops the walk if the screen did not change.
        ASSERT_NE(option, nullptr);
        ClickWidget(option->bnOption);
        QApplication::processEvents();
    }

    // Selects the first row and opens its home team's details.
    void SelectFirstRow()
    {
        TVirtualGrid* g = Grid()->gdMain;
        ASSERT_GT(g->ItemCount(), 0);
        // The grid can count a row before its frame exists, and callers fetch that frame through
        // Row straight afterwards, so wait for it here.
        ASSERT_TRUE(RunUntil([&] { return g->GetItem(0).Frame != nullptr; }));
        g->SetSelected(0);
        g->Expand(0, 1, false);
        QApplication::processEvents();
    }

    // The dialog's readout under the mouse, near the end of the chart where every top book
    // has begun.
    void MoveOverChart(TfmeDiscovery* d)
    {
        // Needs a chart that is already laid out; DialogTexts waits for a plot wider than 10
        // before it calls this. With a plot starting at 40 and 400 wide, the point lands at x = 40
        // + 380 = 420, halfway up.
        const QRectF plot = d->chOdds->PlotRect();
        const QPoint centre(int(plot.left() + plot.width() * 0.95), int(plot.center().y()));
        QMouseEvent move(QEvent::MouseMove, QPointF(centre), d->chOdds->mapToGlobal(QPointF(centre)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the chart has handled the move by the time the
        // readout labels are surveyed.
        QCoreApplication::sendEvent(d->chOdds->viewport(), &move);
    }

    // What the dialog shows of the server's texts; the odds only when the test marked them.
    std::vector<TExpected> DialogTexts(TODDialog* dialog, const char* from, bool odds)
    {
        std::vector<TExpected> out;
        // ASSERT macros return no value and cannot be used in a function with a result. The
        // failure is recorded by hand and the caller still surveys with the texts gathered so far.
        if (!dialog) {
            ADD_FAILURE() << "no Odds Discovery dialog from " << from;
            return out;
        }
        TfmeDiscovery* d = dialog->DiscoveryScreen;
        EXPECT_TRUE(RunUntil([&] { return dialog->isVisible() && d->chOdds->PlotRect().width() > 10; }));
        MoveOverChart(d);
        out.push_back({"dialog title", dialog->lblTeams});
        out.push_back({"chart caption", d->pnlCaption});
        out.push_back({"play date", d->lblChartHeader2});
        out.push_back({"top book", d->lblTopBook});
        // Checks the count before taking item 0, so an empty list ends in the named failure below.
        auto* row = d->vcOdds->ItemCount() ? dynamic_cast<TfmeDiscoveryRow*>(d->vcOdds->GetItem(0).Frame) : nullptr;
        if (!row) {
            ADD_FAILURE() << "no bookmaker row in the dialog from " << from;
            return out;
        }
        out.push_back({"bookmaker name", row->lblBookmaker});
        // Only the Search step passes true, because it queues marked odds first; the dialogs from
        // Shortlist and Finalized get plain numbers, which would never show the probe.
        if (odds)
            out.push_back({"bookmaker odds", row->lblOdds});
        return out;
    }

    // A Shortlist or Finalized bet: its detail, then its Odds Discovery dialog.
    template <class TRow>
    void ExamineABet(TfmeBetScreen* s, const char* from)
    {
        // The captions checked next belong to the selected bet, so selection comes before the
        // survey; it also makes sure that row 0 has its frame for the Examine click.
        SelectFirstRow();
        ExpectPlain("bet", {{"event caption", s->Head->lblEvent},
                            {"teams caption", s->Head->lblTeams},
                            {"bookmaker", s->Head->lblBookmaker[0]}});
        TRow* row = Row<TRow>(0);
        ASSERT_TRUE(row);
        ClickWidget(row->bnExamine);
        // DialogTexts runs as an argument, so its wait for the dialog and its mouse move are over
        // before ExpectPlain takes the survey.
        ExpectPlain("dialog", DialogTexts(s->Dialog, from, false));
    }

    // The next Odds Discovery opening reply carries odds that are markup too (the probe leaves
    // numbers alone, since the client reads most of them).
    void MarkTheNextDiscoveryOdds()
    {
        // The list holds a single bookmaker, so the marked odds in its last cell, the probe
        // followed by 2.10, are in row 0, the one DialogTexts reads.
        Gateway().Next({{"fields",
                         QJsonObject{{"Bookmakers", QJsonArray{QJsonArray{"901", "Probe Bets", "http://127.0.0.1/site",
                                                                          "http://127.0.0.1/info", Probe + "2.10"}}}}}});
    }

    // The next page of the search grid carries odds captions that are markup too.
    void MarkTheNextSearchOdds()
    {
        const std::vector<QJsonObject> pages = Gateway().Calls(9, QStringLiteral("GetPage"));
        ASSERT_FALSE(pages.empty());
        const QByteArray packed =
            QByteArray::fromHex(TestGateway::CallReply(pages.back(), QStringLiteral("Grid")).toString().toLatin1());
        TStringMultiArray rows;
        TSplice::Unpack(packed, rows);
        ASSERT_FALSE(rows.empty());
        QJsonArray table;
        for (const TStringArray& r : rows) {
            QJsonArray cells;
            for (int c = 0; c < r.size(); ++c)
                cells.append(QString::fromUtf8(c >= 5 && c <= 7 ? Probe.toUtf8() + r[c] : r[c]));
            table.append(cells);
        }
        Gateway().Next({{"fields", QJsonObject{{"Grid", table}}}});
    }

    // Checks two things: no visible window reads the probe as markup, wherever it appears, and the
    // named widgets do show it. An empty list, as for Remuneration, leaves just the first check.
    void ExpectPlain(const char* step, const std::vector<TExpected>& expected)
    {
        SCOPED_TRACE(step);
        QApplication::processEvents();
        const TMarkupSurvey survey = SurveyMarkup(VisibleWindows(), Shown);
        EXPECT_TRUE(survey.faults.isEmpty()) << survey.faults.join('\n').toStdString();
        for (const TExpected& e : expected)
            EXPECT_TRUE(e.widget && survey.Shows(e.widget)) << e.what;
        // Adds up over the whole walk, so a text that stays visible through several steps counts
        // again in each survey.
        total += survey.shown.size();
    }

    // As drawn: a label that shows the probe as it stands fills its room with it; read as
    // markup, "X", a broken picture and "L" would take a fraction of it.
    void ExpectDrawnAsItStands(const char* what, QLabel* label)
    {
        // The width the text needs on one line, limited below to what the label offers. A 500
        // pixel text in a 300 pixel label has room 300 and must draw more than 270; a 120 pixel
        // text in the same label must draw more than 108.
        const int literal = QFontMetrics(label->font()).horizontalAdvance(label->text());
        const int room = std::min(literal, label->contentsRect().width());
        // With less room than half the probe, the ink could not tell literal text from rendered
        // markup, so such a label fails rather than passing by chance.
        ASSERT_GT(room, QFontMetrics(label->font()).horizontalAdvance(Probe) / 2) << what;
        EXPECT_GT(InkWidth(label->grab().toImage()), room * 9 / 10) << what;
    }

    std::unique_ptr<TFormTools> tools;
    std::unique_ptr<TfrmMain> form;
    TWidgetPresenter presenter;
    // Compared with a floor at the end of the test.
    qsizetype total = 0;
};

}  // namespace

// One test rather than many, because the parts build on each other: the login needs the window,
// the member screens need the login, and the sum in total needs them all.
TEST_F(PlainTextSweep, NoServerTextIsReadAsMarkupAnywhere)
{
    form = std::make_unique<TfrmMain>();
    ASSERT_NE(form->ClientFrame, nullptr);
    presenter.MainWindow = form.get();
    form->resize(1100, 800);
    form->show();
    // The surveys look at visible windows, so the form must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    TfmeClientBase* client = form->ClientFrame;
    TfmeEntry* entry = client->EntryArea;
    client->SendEvent(form.get(), TOwnerCode::Activated);
    // Clicks must wait until the login panel has reached y = 0 and its edit is visible.
    ASSERT_TRUE(RunUntil([&] { return entry->pnlMemberLogin->y() == 0 && entry->edMemberName->isVisible(); }));

    // The terms of a new member, declined.
    bool answered = false;
    TMarkupSurvey terms;
    AnswerNextModal(
        [&](QWidget* modal) {
            // The survey has to happen while the dialog is open; it is copied out and judged after
            // the dialog has been answered.
            terms = SurveyMarkup({modal}, Shown);
            if (auto* dialog = qobject_cast<TfrmTerms*>(modal))
                ClickWidget(dialog->bnShow);
        },
        &answered);
    ASSERT_TRUE(VisibleFlag(entry->bnMemberJoin));
    ClickWidget(entry->bnMemberJoin);
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_TRUE(terms.faults.isEmpty()) << terms.faults.join('\n').toStdString();
    EXPECT_FALSE(terms.shown.isEmpty());

    // The login error comes in a message box.
    entry->edMemberName->setText(QStringLiteral("demo"));
    entry->edMemberPassword->setText(QStringLiteral("wrong"));
    // Still true from the terms; without the reset the wait below would end at once and judge an
    // empty survey.
    answered = false;
    TMarkupSurvey box;
    // The answer is arranged before the click that brings the box up.
    AnswerNextModal([&](QWidget* modal) { box = SurveyMarkup({modal}, Shown); }, &answered);
    ClickWidget(entry->bnMemberLogin);
    ASSERT_TRUE(RunUntil([&] { return answered; }));
    EXPECT_TRUE(box.faults.isEmpty()) << box.faults.join('\n').toStdString();
    EXPECT_EQ(box.shown.size(), 1);

    entry->edMemberName->setText(QStringLiteral("demo"));
    entry->edMemberPassword->setText(QStringLiteral("demo"));
    ClickWidget(entry->bnMemberLogin);
    ASSERT_EQ(client->GetCurrentArea(), client->MemberArea);

    // Each step opens its screen from the menu, does what a member does there and looks at
    // every visible window whenever there is something new to see.
    struct TStep {
        // Serves as the trace label and as the title the member area must show, so it has to match
        // the screen's title exactly.
        const char* name;
        TMenuEntry entry;
        // Runs inside the test body, so capturing its locals by reference holds. An ASSERT in here
        // ends only this step, and the loop goes on to the next.
        std::function<void()> act;
    };
    const TStep steps[] = {
        {"Overview", TMenuEntry::Overview,
         [&] {
             auto* s = Screen<TfmeOverview>(TMemberScreen::Overview);
             auto* inbox = s->vcInbox->ItemCount() ? dynamic_cast<TfmeInboxRow*>(s->vcInbox->GetItem(0).Frame) : nullptr;
             // Surveyed before a bet is selected; the event and teams captions get a survey of
             // their own after SelectFirstRow.
             ExpectPlain("inbox", {{"message", s->memMessage},
                                   {"inbox title", inbox ? inbox->lblMessageTitle : nullptr},
                                   {"home team", Row<TfmeOverviewRow>(0) ? Row<TfmeOverviewRow>(0)->lblHome : nullptr}});
             SelectFirstRow();
             ExpectPlain("bet", {{"event caption", s->lblEvent}, {"teams caption", s->lblTeams}});
         }},
        {"History", TMenuEntry::History,
         [&] {
             auto* s = Screen<TfmeHistory>(TMemberScreen::History);
             ExpectPlain("criteria", {{"selection tree", s->ctSelection}});
             // SelectFirstRow checks the row count without waiting, so the rows must be there when
             // this click returns.
             ClickWidget(s->bnShow);
             SelectFirstRow();
             ExpectPlain("bet", {{"event caption", s->lblEvent}, {"teams caption", s->lblTeams}});
         }},
        {"Details", TMenuEntry::Details,
         [&] {
             auto* s = Screen<TfmeMemberDetails>(TMemberScreen::Details);
             ExpectPlain("details", {{"member id", s->lblZVKID}, {"first name", s->edFirstName}});
         }},
        {"Favourites", TMenuEntry::Favourites,
         [&] {
             auto* s = Screen<TfmeFavourites>(TMemberScreen::Favourites);
             auto* first = s->vcFavourites->ItemCount()
                               ? dynamic_cast<TfmeFavouriteRow*>(s->vcFavourites->GetItem(0).Frame)
                               : nullptr;
             // The click below dereferences the row, so a missing one ends the step here.
             ASSERT_TRUE(first);
             ExpectPlain("favourites", {{"favourite name", first->lblFavourite}});
             // Clicking the favourite's name fills the shared grid with search rows, which is why
             // Row is asked for TfmeSearchRow next.
             QTest::mouseClick(first->lblFavourite, Qt::LeftButton);
             SelectFirstRow();
             ExpectPlain("search", {{"event", Row<TfmeSearchRow>(0) ? Row<TfmeSearchRow>(0)->lblEvent : nullptr}});
         }},
        {"Search", TMenuEntry::Search,
         [&] {
             auto* s = Screen<TfmeSearch>(TMemberScreen::Search);
             ClickWidget(s->bnSearch);
             // The first search supplies the page to copy, the second receives the marked copy.
             MarkTheNextSearchOdds();
             ClickWidget(s->bnSearch);
             SelectFirstRow();
             TfmeSearchRow* row = Row<TfmeSearchRow>(0);
             ASSERT_TRUE(row);
             ExpectPlain("rows", {{"odds caption", row->bnWin->Label()},
                                  {"home team", row->lblHome},
                                  {"closing hint", row->pnlPlays}});
             // Queued only after the search has used its own prepared reply and directly before
             // the click that asks for the dialog's data.
             MarkTheNextDiscoveryOdds();
             ClickWidget(row->bnExamine);
             ExpectPlain("dialog", DialogTexts(s->Dialog, "Search", true));
             // DialogTexts tolerates a missing dialog, but the two drawing checks below read
             // through the pointer.
             ASSERT_TRUE(s->Dialog);
             ExpectDrawnAsItStands("chart caption", s->Dialog->DiscoveryScreen->pnlCaption);
             ExpectDrawnAsItStands("dialog title", s->Dialog->lblTeams);
         }},
        {"Shortlist", TMenuEntry::Shortlist,
         [&] { ExamineABet<TfmeShortlistRow>(Screen<TfmeBetScreen>(TMemberScreen::Shortlist), "Shortlist"); }},
        {"Finalized", TMenuEntry::Finalized,
         [&] { ExamineABet<TfmeFinalizedRow>(Screen<TfmeBetScreen>(TMemberScreen::Finalized), "Finalized"); }},
        {"Analysis", TMenuEntry::Analysis,
         [&] {
             auto* s = Screen<TfmeAnalysis>(TMemberScreen::Analysis);
             s->cbField->setCurrentIndex(0);
             s->cbMetric->setCurrentIndex(0);
             ClickWidget(s->bnShow);
             ExpectPlain("analysis", {{"population", s->lblPopulation}, {"metric", s->lblMetricField}});
         }},
        {"Remuneration", TMenuEntry::Remuneration, [&] { ExpectPlain("remuneration", {}); }},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        Open(step.entry);
        ASSERT_EQ(Member()->lblTitle->text(), QString::fromLatin1(step.name));
        step.act();
        // A dialog left open would still be a visible window in later steps, surveyed and counted
        // again with each of them.
        for (TODDialog* d : form->findChildren<TODDialog*>())
            d->close();
    }

    // A server message on the status bar.
    Open(TMenuEntry::Search);
    // Queued after Open, so that a request made by opening the screen cannot use up the prepared
    // result.
    Gateway().Next({{"result", 41}});
    ClickWidget(Screen<TfmeSearch>(TMemberScreen::Search)->bnSearch);
    ASSERT_TRUE(RunUntil([&] { return form->lblStatus->text().contains(Probe); }));
    ExpectPlain("status bar", {{"status message", form->lblStatus}});
    // A floor, not an exact count: it fails a sweep that found no faults merely because hardly any
    // marked text was on show.
    EXPECT_GT(total, 60);
}
