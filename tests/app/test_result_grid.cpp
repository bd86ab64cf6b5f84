// Mouse input goes through the window system layer, as for a person.
#define QTEST_QPA_MOUSE_HANDLING
#include "uiFinalizedRow.h"
#include "shared_grid.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiGridRules.h"
#include "uiHistoryRow.h"
#include "uiOverviewHeader.h"
#include "uiOverviewRow.h"
#include "uiSearchHeader.h"
#include "uiSearchRow.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"
#include "uZVKScreen.h"
#include "uqzStrings.h"
#include "uqzTerminate.h"
#include "painted.h"
#include "support_pdf.h"
#include "support_picture.h"
#include "support_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using namespace GridRules;

// ---- the pure rules ----

TEST(GridRulesTest, SortTextsByModeAndIndex)
{
    // One row pairs a mode and a sort index with the caption expected for them; an empty text
    // means the index names no column in that mode.
    struct Case {
        int mode, index;
        const char* text;
    };
    // Each column owns two neighbouring indexes, the odd one ascending and the even one
    // descending. In mode 2, index 8 is the second of the pair 7 and 8, so it reads "Result
    // descending". The empty entries lie just past the last pair (13 after six columns, 15 after
    // seven), below the first (0), or in a mode without sort texts (3 and 8).
    const Case cases[] = {
        {1, 1, "Played ascending"}, {2, 8, "Result descending"}, {1, 12, "Return descending"}, {1, 13, ""},
        {4, 9, "1 ascending"},      {5, 11, "2 ascending"},      {5, 14, "X descending"},      {5, 15, ""},
        {6, 10, "Bet descending"},  {6, 12, "Odds descending"},  {6, 13, ""},                  {7, 7, "Closed ascending"},
        {7, 14, "Odds descending"}, {7, 0, ""},                  {8, 1, ""},                   {3, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortOrderText(c.mode, c.index), QString::fromLatin1(c.text)) << c.mode << "/" << c.index;
}

TEST(GridRulesTest, SortButtonsOfEachMode)
{
    using namespace GridEvent;
    struct Case {
        int mode;
        std::vector<std::pair<int, int>> columns;   // event id -> base
    };
    // Bases rise in steps of two because base + 1 is the same column descending. The order of the
    // event ids is not the order of the bases: in mode 7 event 112 has base 11 while 109 has base
    // 13, so the base cannot be computed from the id.
    const Case cases[] = {
        {1, {{101, 1}, {103, 3}, {104, 5}, {111, 7}, {112, 9}, {113, 11}}},
        {2, {{101, 1}, {103, 3}, {104, 5}, {111, 7}, {112, 9}, {113, 11}}},
        {5, {{101, 1}, {102, 3}, {103, 5}, {104, 7}, {105, 9}, {107, 11}, {106, 13}}},
        {6, {{101, 1}, {102, 3}, {103, 5}, {104, 7}, {108, 9}, {109, 11}}},
        {7, {{101, 1}, {103, 3}, {104, 5}, {110, 7}, {108, 9}, {112, 11}, {109, 13}}},
    };
    // Walks the whole range of sort events, not just those in the table, so that a button the mode
    // lacks is checked as well.
    for (const Case& c : cases)
        for (int id = SortPlayed; id <= SortReturn; ++id) {
            // Stays 0 when the mode has no such column. Zero then stands for "not sortable", and
            // Decide must answer None for it instead of asking for a page.
            int base = 0;
            for (auto [e, b] : c.columns)
                if (e == id)
                    base = b;
            EXPECT_EQ(SortBase(c.mode, id), base) << c.mode << " " << id;
            const TAction a = Decide(c.mode, id, 0);
            EXPECT_EQ(a.Kind, base ? TAction::Page : TAction::None) << c.mode << " " << id;
        }
    // Three clicks on one column: base, base + 1, base; always from the first page.
    int sort = 0;
    std::vector<int> seen;
    // The index returned by one click is fed into the next, as the grid does. Starting from 0 the
    // column gives its base 7; from 7 it turns to 8; from 8 it falls back to 7.
    for (int i = 0; i < 3; ++i) {
        const TAction a = Decide(GridMode::Finalized, SortClosed, sort);
        EXPECT_EQ(a.PageAction, PageAction::First);
        sort = a.SortIndex;
        seen.push_back(sort);
    }
    EXPECT_EQ(seen, (std::vector<int>{7, 8, 7}));
}

TEST(GridRulesTest, EventsActedOnByMode)
{
    using namespace GridEvent;
    // Modes 1, 2 | 4, 5 | 6 | 7, for the events whose handling differs by mode.
    struct Case {
        // The flags stand for groups of modes: results for 1 and 2, events for 4 and 5, shortlist
        // for 6, finalized for 7.
        int event;
        bool results, events, shortlist, finalized;
    };
    // Win and Lose are acted on just in the events modes, Remove and RemoveAll just in the results
    // and shortlist modes. Focus, Select and the unnamed event 11 are ignored by every mode
    // tested, so they must not lead to an action.
    const Case cases[] = {
        {Remove, true, false, true, false},   {RemoveAll, true, false, true, false},
        {Print, true, true, true, true},      {LineDown, true, true, true, true},
        {Win, false, true, false, false},     {Lose, false, true, false, false},
        {Help, true, true, true, true},       {ShowAway, true, true, true, true},
        {HideHome, true, true, true, true},   {Examine, false, true, true, true},
        {CellDoubleClick, false, true, true, true}, {Refresh, true, true, true, true},
        {Last, true, true, true, true},       {11, false, false, false, false},
        {Focus, false, false, false, false},  {Select, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActsOn(1, c.event), c.results) << c.event;
        EXPECT_EQ(ActsOn(2, c.event), c.results) << c.event;
        EXPECT_EQ(ActsOn(4, c.event), c.events) << c.event;
        EXPECT_EQ(ActsOn(5, c.event), c.events) << c.event;
        EXPECT_EQ(ActsOn(6, c.event), c.shortlist) << c.event;
        EXPECT_EQ(ActsOn(7, c.event), c.finalized) << c.event;
        // Numbers outside the acting modes, up to the largest value a quint8 mode can hold, must
        // be refused for each event of the table.
        for (int mode : {0, 3, 8, 9, 255})
            EXPECT_FALSE(ActsOn(mode, c.event)) << mode << " " << c.event;
    }
    // Pairs of paging event and page action. The two numberings differ, so an event cannot be
    // passed on as the action: First is action 0 and Refresh, which stays on the page, is 4.
    const int pages[][2] = {{Refresh, 4}, {First, 0}, {Prior, 1}, {Next, 2}, {Last, 3}};
    for (auto [event, action] : pages) {
        const TAction a = Decide(GridMode::History, event, 5);
        EXPECT_EQ(a.Kind, TAction::Page);
        EXPECT_EQ(a.PageAction, action);
        EXPECT_EQ(a.SortIndex, 5);   // paging keeps the sort
    }
    QMargins m;
    // Modes 1 and 6 keep 20 units free on the right and the others print to full width. The return
    // value tells whether the mode prints at all, so it is asserted before the margins are read.
    for (auto [mode, right] : std::vector<std::pair<int, int>>{{1, 20}, {6, 20}, {2, 0}, {4, 0}, {5, 0}, {7, 0}}) {
        ASSERT_TRUE(PrintMargins(mode, m)) << mode;
        EXPECT_EQ(m, QMargins(0, 0, right, 0)) << mode;
    }
    EXPECT_FALSE(PrintMargins(8, m));
}

TEST(GridRulesTest, TeamKeyFields)
{
    // The field that holds the club id for a team sub-row type. Types in the 100s are home teams
    // and those in the 200s away teams. The away key lies seven fields after the home key (11 and
    // 18 for types 101 and 201), since the key itself and six details come between. Types that are
    // not team rows give -1.
    const int keys[][2] = {{101, 11}, {102, 10}, {103, 14}, {104, 14}, {105, 13}, {201, 18}, {202, 17},
                           {203, 21}, {204, 21},  {205, 20}, {1, -1},    {100, -1}, {106, -1}, {-1, -1}};
    for (auto [type, key] : keys)
        EXPECT_EQ(TeamKeyField(type), key) << type;
}

TEST(GridRulesTest, HintsKeepTheirMarkupAndShowAsEscapedRichText)
{
    // Fields 10 to 13 are the ones the hints read; the earlier ones stay empty. Field 13 contains
    // markup characters on purpose, to tell raw hints from escaped ones.
    TStringArray row(14);
    row[10] = "12-05-2007 14:00";
    row[11] = "19-05-2007 15:00";
    row[12] = "2 days";
    row[13] = "1.85 <b>";
    // The shortlist hint takes fields 10, 11 and 12 and indents its values by 85.
    EXPECT_EQ(RowHint(GridRowType::Shortlist, row),
              "<I>Shortlisted at:</I><IND x=\"85\">12-05-2007 14:00<BR>"
              "<I>Closes at:</I><IND x=\"85\">19-05-2007 15:00<BR><I>Closes in:</I><IND x=\"85\">2 days");
    // With the last argument true, the hint has one line, built from field 13 with an indent of
    // 80. The data is not escaped at this stage, so the hint text must not be shown as rich text
    // directly.
    EXPECT_EQ(RowHint(GridRowType::Shortlist, row, true), "<I>Shortlisted at:</I><IND x=\"80\">1.85 <b>");
    // A search row has no shortlisting time: its hint starts at field 11 and uses a narrower
    // indent of 65.
    EXPECT_EQ(RowHint(GridRowType::Search, row),
              "<I>Closes at:</I><IND x=\"65\">19-05-2007 15:00<BR><I>Closes in:</I><IND x=\"65\">2 days");
    // The conversion turns each indent into a table column, so x="80" becomes a cell 80 wide, and
    // escapes the value. The "<b>" of the data then shows as typed and does not switch to bold.
    const QString rich = HintToRichText(RowHint(GridRowType::Shortlist, row, true));
    EXPECT_TRUE(Qt::mightBeRichText(rich));
    EXPECT_TRUE(rich.contains("<td width=\"80\"><i>Shortlisted at:</i></td><td>1.85 &lt;b&gt;</td>")) << rich.toStdString();
    EXPECT_TRUE(HintToRichText(QString()).isEmpty());
}

TEST(GridRulesTest, NumbersOfTheRows)
{
    // StrictInt takes a sign and surrounding blanks but throws on empty text, decimals and
    // trailing letters. Callers that must not throw use IntOrZero, which turns such text into 0.
    EXPECT_EQ(StrictInt("42"), 42);
    EXPECT_EQ(StrictInt(" -7 "), -7);
    for (const char* bad : {"", "x", "4.5", "12a"})
        EXPECT_THROW(StrictInt(bad), EConvertError) << bad;
    EXPECT_EQ(IntOrZero("3"), 3);
    EXPECT_EQ(IntOrZero("three"), 0);
    // Minus one is the "no record" id, the same value the grid holds after a reset.
    EXPECT_EQ(RecordIDOf(nullptr), -1);
    // Flipping changes the lowest bit and keeps the other: 0 becomes 1, and 3 (binary 11) becomes
    // 2 (binary 10). Text that is not a number comes back unchanged.
    EXPECT_EQ(FlippedState("0"), "1");
    EXPECT_EQ(FlippedState("3"), "2");
    EXPECT_EQ(FlippedState("x"), "x");
    // The arguments are the first record, the number shown and the total. The last record is first
    // + shown - 1, here 21 + 20 - 1 = 40.
    EXPECT_EQ(TfmeGridHeader::ShowingText(21, 20, 95), "Showing 21 - 40 of 95");
    EXPECT_EQ(TfmeGridHeader::ShowingText(1, 0, 0), "No records");
}

// ---- the grid with its rows ----

// Packs rows as the server sends them and unpacks them as the screens read them.
TStringMultiArray Packed(const std::vector<std::vector<QByteArray>>& rows)
{
    // The table has one column count for all rows, so the widest row sets it. Shorter rows are
    // filled with empty fields below; without that, the fields of the next row would slide into
    // the gap when unpacked.
    int columns = 0;
    for (const auto& r : rows)
        columns = std::max(columns, int(r.size()));
    QByteArray packed;
    for (const auto& r : rows)
        for (int c = 0; c < columns; ++c)
            TSplice::AppendField(packed, c < int(r.size()) ? r[c] : QByteArray());
    // Rows and columns are passed separately because the fields are one flat sequence: two rows of
    // ten columns are twenty fields, and nothing in the fields themselves marks where a row ends.
    TSplice::WriteHeader(packed, int(rows.size()), columns);
    TStringMultiArray table;
    TSplice::Unpack(packed, table);
    return table;
}

// The six details that follow a club id. Each carries its label and value in one field; the team
// row splits "Manager: J. Home" into the caption "Manager: " and the value "J. Home".
std::vector<QByteArray> Details(const char* founded, const char* manager)
{
    return {QByteArray("Founded: ") + founded, QByteArray("Manager: ") + manager, "Stadium: Riverside",
            "Capacity: 35,100", "Sponsor: Northwind", "Kit: Umbra"};
}

// Builds 25 fields: eleven of the match, then the home id at 11 with details at 12 to 17, and the
// away id at 18 with details at 19 to 24. These positions must agree with TeamKeyField for types
// 101 and 201.
std::vector<QByteArray> OverviewRow(int id, const char* home, const char* away, bool teams, const char* outcome)
{
    std::vector<QByteArray> r = {QByteArray::number(id), "Sat 1500", home, away, "2", "1", outcome, "10.00", "21.50",
                                 "12-05-2007 14:55", "12-05-2007 17:02"};
    // The club id is the record id times ten plus 1 for home or 2 for away, so 601 gives 6011 and
    // 6012. Without teams only the ids are emptied and the details stay, which shows that the id
    // alone decides whether a sub-row is made.
    r.push_back(teams ? QByteArray::number(id * 10 + 1) : QByteArray());
    for (auto& d : Details("1878", "J. Home"))
        r.push_back(d);
    r.push_back(teams ? QByteArray::number(id * 10 + 2) : QByteArray());
    for (auto& d : Details("1905", "K. Away"))
        r.push_back(d);
    return r;
}

// Builds 28 fields. The win text is field 5, its state field 8 and the draw state field 9; the
// hint times are 11 and 12. The club ids sit at 14 and 21, each followed by six details, as
// TeamKeyField gives for types 103 and 203.
std::vector<QByteArray> SearchRow(int id, const char* event, const char* win, const char* s1, const char* sx)
{
    std::vector<QByteArray> r = {QByteArray::number(id), "Sun 1600", event, "Rovers", "United", win, "3.40", "2.95",
                                 s1, sx, "0", "13-05-2007 15:55", "1 day", "-"};
    r.push_back(QByteArray::number(id * 10 + 1));
    for (auto& d : Details("1899", "P. Search"))
        r.push_back(d);
    r.push_back(QByteArray::number(id * 10 + 2));
    for (auto& d : Details("1901", "Q. Search"))
        r.push_back(d);
    return r;
}

struct TCall {
    QObject* sender;
    int code;
    int record;
    int page;
    int sort;
    QString help;   // the page the help panel asks for from the sender
};

class ResultGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        host->resize(660, 400);
        const TSharedGrid shared = NewSharedGrid(host.get(), alClient);
        grid = shared.grid;
        pager = shared.pager;
        footer = shared.footer;
        grid->OnCallback = [this](QObject* s, int code) {
            calls.push_back({s, code, grid->RecordID, grid->PageAction, grid->SortIndex, HelpKeyword(s)});
        };
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(host.get(), Qt::LeftButton, {}, QPoint(1, 1));
    }

    // Adds rows of one type and brings the grid to its starting state: team sub-rows closed and
    // the log empty. It appends to what is there, so a test that fills again calls Reset first.
    // The header may be null.
    void Fill(int mode, int type, const TStringMultiArray& rows, TVirtualFrame* header)
    {
        // The mode goes in before the rows and buttons are touched, since it decides which events
        // the grid acts on.
        grid->Mode = quint8(mode);
        grid->gdMain->BeginUpdate();
        for (const TStringArray& r : rows)
            grid->AddRow(type, r);
        grid->gdMain->EndUpdate();
        // Closes both team groups, 1 for home and 2 for away, so that each test begins with no
        // team details open.
        grid->gdMain->ContractLevel(0, 1, false);
        grid->gdMain->ContractLevel(0, 2, false);
        if (header)
            grid->gdMain->SetHeader(header);
        // Comes after SetHeader so that the standard colours also reach the buttons of the new
        // column header.
        grid->ApplyButtonColours();
        // Lets pending layout and paint work finish, so that widget positions are settled before a
        // click is aimed and late callbacks arrive before the log is cleared.
        QCoreApplication::processEvents();
        calls.clear();   // the team rows bound before the contract asked for their logos
    }

    // The index of the n-th item of a type.
    int IndexOf(int type, int n = 0)
    {
        // Closed sub-rows count too, so the result is an item index and not a position on the
        // screen. The counter n drops only on a matching type, as && skips it otherwise: with n =
        // 1 the first match is passed over and the second returned. No match gives -1.
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            if (grid->gdMain->GetItem(i).TypeID == type && n-- == 0)
                return i;
        return -1;
    }
    template <class T>
    T* FrameOf(int index)
    {
        // Gives null when the item has no frame or its frame is of another class, so tests check
        // the result before using it.
        return qobject_cast<T*>(grid->gdMain->GetItem(index).Frame);
    }

    // Events are sent to the host window, not to the widget, so the centre of the widget is mapped
    // into host coordinates.
    QPoint At(QWidget* w) const { return w->mapTo(host.get(), w->rect().center()); }
    void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        // The window system layer finds the widget under the point, so a hidden or covered widget
        // does not receive the click. The point is worked out again for the release, as the press
        // may have moved things.
        QTest::mousePress(host.get(), b, {}, At(w));
        QTest::mouseRelease(host.get(), b, {}, At(w));
    }

    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const TCall& c : calls)
            out.push_back(c.code);
        return out;
    }

    // Keeps the picture of the window as an artefact, and gives it for the checks of what it shows.
    QImage Screenshot(const char* name)
    {
        return KeepShot(host.get(), QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    std::unique_ptr<QWidget> host;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
    TfmeGridFooter* footer = nullptr;
    std::vector<TCall> calls;
};

TEST_F(ResultGridTest, OverviewRowsLoadAndReportTheirEvents)
{
    const auto rows = Packed({OverviewRow(501, "Rovers", "United", true, "1"), OverviewRow(502, "City", "Town", false, "0"),
                              OverviewRow(503, "Athletic", "Wanderers", true, "")});
    auto* header = new TfmeOverviewHeader;
    Fill(GridMode::Overview, GridRowType::Overview, rows, header);
    // Row 502 carries no team keys, so it has no sub-rows.
    EXPECT_EQ(grid->gdMain->ItemCount(), 3 + 2 + 2);

    auto* first = FrameOf<TfmeOverviewRow>(IndexOf(1, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lblHome->text(), "Rovers");
    EXPECT_EQ(first->pnlResultHome->Label()->text(), "2");
    EXPECT_EQ(first->pnlReturn->Label()->text(), "21.50");
    EXPECT_EQ(first->pnlOutcome->Color(), GridColours::OutcomeWon);
    EXPECT_EQ(Hint(first->pnlPlayed), "<I>Closed at:</I><IND x=\"85\">12-05-2007 14:55<BR>"
                                      "<I>Finalized at:</I><IND x=\"85\">12-05-2007 17:02");
    EXPECT_TRUE(first->pnlPlayed->toolTip().contains("<i>Finalized at:</i>"));
    EXPECT_TRUE(first->imgHomeDown->isHidden());
    auto* second = FrameOf<TfmeOverviewRow>(IndexOf(1, 1));
    EXPECT_EQ(second->pnlOutcome->Color(), GridColours::OutcomeOther);

    // Remove on a row: its id, without selecting it.
    Click(second->bnRemove);
    ASSERT_EQ(Codes(), (std::vector<int>{GridCallback::Remove}));
    EXPECT_EQ(calls[0].record, 502);
    EXPECT_EQ(calls[0].sender, grid);
    EXPECT_EQ(grid->gdMain->Selected(), -1);

    // Selecting a row: its id, and its cells take the selection colour.
    calls.clear();
    Click(second->lblAway);
    ASSERT_EQ(Codes(), (std::vector<int>{GridCallback::Selected}));
    EXPECT_EQ(calls[0].record, 502);
    EXPECT_EQ(second->pnlAway->Color(), GridColours::Selected);
    EXPECT_EQ(first->pnlAway->Color(), GridColours::Cell);

    // Remove all from the column header: no record.
    calls.clear();
    Click(header->bnRemoveAll);
    ASSERT_EQ(Codes(), (std::vector<int>{GridCallback::RemoveAll}));
    EXPECT_EQ(calls[0].record, -1);

    // A column three times: ascending, descending, ascending, each from the first page.
    calls.clear();
    grid->PageAction = PageAction::Next;
    for (int i = 0; i < 3; ++i)
        Click(header->bnResult);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sort, 7);
    EXPECT_EQ(calls[1].sort, 8);
    EXPECT_EQ(calls[2].sort, 7);
    for (const TCall& c : calls) {
        EXPECT_EQ(c.code, GridCallback::Page);
        EXPECT_EQ(c.page, PageAction::First);
    }
    EXPECT_EQ(grid->SortOrderText(), "Result ascending");

    // Pager buttons set the page action; help reaches the screen with the frame as sender.
    calls.clear();
    Click(pager->bnLast);
    Click(pager->bnRefresh);
    Click(pager->pnlShowing, Qt::RightButton);
    Click(first->lblPlayed, Qt::RightButton);
    ASSERT_EQ(Codes(), (std::vector<int>{1, 1, 12, 12}));
    EXPECT_EQ(calls[0].page, PageAction::Last);
    EXPECT_EQ(calls[1].page, PageAction::Same);
    EXPECT_EQ(calls[2].sender, pager);
    EXPECT_EQ(calls[2].help, "Grid Showing");
    EXPECT_EQ(calls[3].sender, first);
    EXPECT_EQ(calls[3].help, "Overview Row Played");

    grid->Reset();
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);
    EXPECT_EQ(grid->RecordID, -1);
    EXPECT_EQ(grid->SortIndex, 0);
    EXPECT_EQ(grid->PageAction, 0);
}

TEST_F(ResultGridTest, TeamSubRowsOpenOneTeamAtATime)
{
    const auto rows = Packed({OverviewRow(601, "Rovers", "United", true, "1"), OverviewRow(602, "City", "Town", true, "0")});
    Fill(GridMode::Overview, GridRowType::Overview, rows, new TfmeOverviewHeader);
    // The index stays valid through the clicks below, because opening and closing hides or shows
    // items without adding or removing any.
    const int row = IndexOf(1, 0);
    auto* frame = FrameOf<TfmeOverviewRow>(row);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(grid->gdMain->IsContracted(row, 1));
    EXPECT_TRUE(grid->gdMain->IsContracted(row, 2));

    Click(frame->imgHomeUp);
    EXPECT_TRUE(grid->gdMain->IsExpanded(row, 1));
    EXPECT_TRUE(grid->gdMain->IsContracted(row, 2));
    // A sub-row's type is the parent's type plus 100 for home or 200 for away, so 101 is the home
    // team of an overview row.
    auto* home = FrameOf<TfmeTeamRow>(IndexOf(101, 0));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->TeamID, "6011");
    EXPECT_EQ(home->capManager->text(), "Manager: ");
    EXPECT_EQ(home->lblManager->text(), "J. Home");
    // The team row asked for its logos, as itself.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().code, GridCallback::TeamLogos);
    EXPECT_EQ(calls.back().sender, home);
    EXPECT_FALSE(frame->imgHomeDown->isHidden());
    const QImage opened = Screenshot("result_grid_overview_team");
    // The club's details under the row, and the arrow that hides them, are painted.
    EXPECT_GT(InkIn(opened, PlaceIn(host.get(), home->lblManager)), 10);
    EXPECT_GT(InkIn(opened, PlaceIn(host.get(), frame->imgHomeDown)), 5);

    // Opening the away team also closes the home team and puts its arrow back to the opening
    // picture. One click therefore changes both groups.
    Click(frame->imgAwayUp);
    EXPECT_TRUE(grid->gdMain->IsContracted(row, 1));
    EXPECT_TRUE(grid->gdMain->IsExpanded(row, 2));
    auto* away = FrameOf<TfmeTeamRow>(IndexOf(201, 0));
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->TeamID, "6012");
    EXPECT_EQ(away->lblManager->text(), "K. Away");
    EXPECT_TRUE(frame->imgHomeDown->isHidden());
    EXPECT_FALSE(frame->imgAwayDown->isHidden());

    // The hiding arrow closes its own group and opens no other, so the row ends with both closed.
    Click(frame->imgAwayDown);
    EXPECT_TRUE(grid->gdMain->IsContracted(row, 2));
    EXPECT_TRUE(frame->imgAwayDown->isHidden());
    EXPECT_FALSE(frame->imgAwayUp->isHidden());
}

// A row of a type with its home and away teams or without them: the key fields of the type
// carry club ids (or nothing), and each key is followed by its six details.
TStringArray TeamsRow(int type, int id, bool home, bool away)
{
    // The highest club id position is 21 and six details follow it, so the last index needed is
    // 27.
    TStringArray r(28);
    r[0] = QByteArray::number(id);
    // Filler for the fields before the team data. The lowest club id position of any type is 10,
    // so the filler does not overlap it.
    for (int f = 1; f < 10; ++f)
        r[f] = "x";
    for (int group = 1; group <= 2; ++group) {
        const bool present = group == 1 ? home : away;
        // The position is asked from the rules for each type: a search row gets 14 and 21, a
        // history row 10 and 17. One builder thus serves all five row types.
        const int key = TeamKeyField(type + (group == 1 ? GridRowType::HomeTeam : GridRowType::AwayTeam));
        r[key] = present ? QByteArray::number(id * 10 + group) : QByteArray();
        const auto details = Details(group == 1 ? "1878" : "1905", group == 1 ? "J. Home" : "K. Away");
        for (int d = 0; d < 6; ++d)
            r[key + 1 + d] = present ? details[size_t(d)] : QByteArray();
    }
    return r;
}

TEST_F(ResultGridTest, ATeamArrowShowsOnlyWhatAClickDoes)
{
    struct TMode {
        int mode, type;
        const char* name;
    };
    const TMode modes[] = {{GridMode::Overview, GridRowType::Overview, "Overview"},
                           {GridMode::History, GridRowType::History, "History"},
                           {GridMode::Search, GridRowType::Search, "Search"},
                           {GridMode::Shortlist, GridRowType::Shortlist, "Shortlist"},
                           {GridMode::Finalized, GridRowType::Finalized, "Finalized"}};
    struct TTeams {
        bool home, away;
        const char* name;
    };
    // All four combinations of teams; with the five modes this makes twenty loads.
    const TTeams teams[] = {{true, false, "home only"}, {false, true, "away only"}, {false, false, "no team"},
                            {true, true, "both"}};
    for (const TMode& m : modes)
        for (const TTeams& t : teams) {
            SCOPED_TRACE(std::string(m.name) + ", " + t.name);
            // Fill appends, so without this the rows of the last combination would stay and
            // IndexOf would find the wrong middle row.
            grid->Reset();
            // The row under test between two rows with both teams, so that a sub-row shown
            // belongs to it only when it follows it.
            Fill(m.mode, m.type,
                 {TeamsRow(m.type, 81, true, true), TeamsRow(m.type, 82, t.home, t.away),
                  TeamsRow(m.type, 83, true, true)},
                 nullptr);
            // The middle row's index depends on how many sub-rows the first one has, so it is
            // looked up and not assumed to be 1.
            const int row = IndexOf(m.type, 1);
            TVirtualFrame* frame = grid->gdMain->GetItem(row).Frame;
            ASSERT_NE(frame, nullptr);
            // Gives the four pictures of any row type in one structure, so the loop needs no cast
            // per class.
            TTeamArrows* arrows = ArrowsOf(frame);
            ASSERT_NE(arrows, nullptr);
            // What the member sees of one team's arrow: none, or the one picture and its word.
            auto arrow = [&](int group) -> std::string {
                TGridPicture* up = group == 1 ? arrows->HomeUp : arrows->AwayUp;
                TGridPicture* down = group == 1 ? arrows->HomeDown : arrows->AwayDown;
                QCoreApplication::processEvents();
                // This text matches none of the expected words, so two pictures shown together
                // fail every comparison made with it.
                if (up->isVisible() && down->isVisible())
                    return "both pictures";
                if (up->isVisible())
                    return HelpKeyword(up).toStdString();
                if (down->isVisible())
                    return HelpKeyword(down).toStdString();
                return "none";
            };
            // The team sub-row shown under the row, if any: 1 home, 2 away, 0 none.
            auto shownTeam = [&]() {
                QCoreApplication::processEvents();
                // Sub-rows have a level above 0, so the scan ends at the next main row and does
                // not count that row's teams.
                for (int j = row + 1; j < grid->gdMain->ItemCount() && grid->gdMain->GetItem(j).Level > 0; ++j) {
                    const TVirtualItem& sub = grid->gdMain->GetItem(j);
                    // A copy is handed over so that the call cannot disturb the loop counter.
                    int index = j;
                    // Asks both the control and the widget: an item may count as open while its
                    // frame is not on the screen.
                    if (grid->gdMain->ItemVisible(index, true) && sub.Frame && sub.Frame->isVisible())
                        return TeamGroup(sub.TypeID);
                }
                return 0;
            };
            // Indexed by group, so entry 0 is just a placeholder to let home be 1 and away 2. The
            // table of present teams below works the same way.
            const std::string showWord[] = {"", "Show Home Team Details", "Show Away Team Details"};
            const bool present[] = {false, t.home, t.away};
            for (int group = 1; group <= 2; ++group)
                EXPECT_EQ(arrow(group), present[group] ? showWord[group] : "none") << group;
            EXPECT_EQ(shownTeam(), 0);

            for (int group = 1; group <= 2; ++group) {
                if (!present[group])
                    continue;
                SCOPED_TRACE(group);
                // Swaps the groups: 3 - 1 = 2 and 3 - 2 = 1.
                const int other = 3 - group;
                Click(group == 1 ? arrows->HomeUp : arrows->AwayUp);
                EXPECT_EQ(shownTeam(), group);
                EXPECT_EQ(arrow(group), "Hide Team Details");
                EXPECT_EQ(arrow(other), present[other] ? showWord[other] : "none");
                // Closing through the second picture must bring the row back to its start, so the
                // other team is tested from the same state.
                Click(group == 1 ? arrows->HomeDown : arrows->AwayDown);
                EXPECT_EQ(shownTeam(), 0);
                EXPECT_EQ(arrow(group), showWord[group]);
                EXPECT_EQ(arrow(other), present[other] ? showWord[other] : "none");
            }
        }
}

TEST_F(ResultGridTest, OnlyStatesOneToThreeMarkAnOddsButton)
{
    // The state of the "1" button as the server sends it: shortlisted with 1 or 3, bold with 2
    // or 3; any other number is a plain button.
    const struct {
        const char* state;
        bool shortlisted, bold;
    } cases[] = {{"0", false, false},  {"1", true, false},   {"2", false, true},   {"3", true, true},
                 {"4", false, false},  {"5", false, false},  {"6", false, false},  {"7", false, false},
                 {"-1", false, false}, {"-3", false, false}, {"11", false, false}, {"x", false, false}};
    std::vector<std::vector<QByteArray>> rows;
    for (size_t i = 0; i < std::size(cases); ++i)
        rows.push_back(SearchRow(int(801 + i), "League", "2.10", cases[i].state, "0"));
    Fill(GridMode::Search, GridRowType::Search, Packed(rows), new TfmeSearchHeader);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].state);
        auto* row = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, int(i)));
        ASSERT_NE(row, nullptr);
        QWidget* face = row->bnWin->Face();
        const TColour look = cases[i].shortlisted ? GridColours::OddsShortlisted : GridColours::OddsPlain;
        EXPECT_EQ(PaintedAt(face, QPoint(3, 3)), ToQColor(look));
        EXPECT_EQ(row->bnWin->Label()->text(), "2.10");
        EXPECT_EQ(row->bnWin->Label()->font().bold(), cases[i].bold);
        // Pressed, the button shows the other colour.
        EXPECT_EQ(row->bnWin->DisplayDown().Color(),
                  cases[i].shortlisted ? GridColours::OddsPlain : GridColours::OddsShortlisted);
    }
}

TEST_F(ResultGridTest, SearchOddsButtonsShowAndFlipTheirState)
{
    // A state holds two flags: 1 gives the shortlisted colour and 2 gives bold. State 1 is
    // coloured but not bold, 2 is bold on the plain colour, and 3 is both. Row 702 has an empty
    // win text, and row 703 has a win state that is not a number.
    const auto rows = Packed({SearchRow(701, "Premier League", "1.95", "1", "2"), SearchRow(702, "Cup", "", "0", "3"),
                              SearchRow(703, "Serie A", "2.05", "oops", "0")});
    auto* header = new TfmeSearchHeader;
    Fill(GridMode::Search, GridRowType::Search, rows, header);
    footer->SetCaption(TfmeGridFooter::CaptionFor("Search"));
    pager->SetShowing(TfmeGridHeader::ShowingText(1, 3, 3));
    pager->SetSort(grid->SortOrderText());

    auto* first = FrameOf<TfmeSearchRow>(IndexOf(3, 0));
    auto* second = FrameOf<TfmeSearchRow>(IndexOf(3, 1));
    auto* third = FrameOf<TfmeSearchRow>(IndexOf(3, 2));
    ASSERT_TRUE(first && second && third);
    // The standard button colours reach the pager and the header, not the rows.
    EXPECT_EQ(pager->bnNext->DisplayDefault().Color(), 0xD3D3D0u);
    EXPECT_EQ(header->bnWin->DisplayDown().Color(), 0xC0C0C0u);
    EXPECT_EQ(first->bnWin->Caption(), "1.95");
    EXPECT_EQ(first->bnWin->DisplayDefault().Color(), GridColours::OddsShortlisted);
    EXPECT_FALSE(first->bnWin->Label()->font().bold());
    EXPECT_EQ(first->bnDraw->DisplayDefault().Color(), GridColours::OddsPlain);
    EXPECT_TRUE(first->bnDraw->Label()->font().bold());
    EXPECT_TRUE(second->bnDraw->Label()->font().bold());
    EXPECT_EQ(second->bnDraw->DisplayDefault().Color(), GridColours::OddsShortlisted);
    // A state that is not a number counts as 0.
    EXPECT_EQ(third->bnWin->DisplayDefault().Color(), GridColours::OddsPlain);
    EXPECT_EQ(Hint(first->pnlPlays),
              "<I>Closes at:</I><IND x=\"65\">13-05-2007 15:55<BR><I>Closes in:</I><IND x=\"65\">1 day");

    // An odds button selects its row, then reports itself with the row's id.
    Click(third->bnDraw);
    ASSERT_EQ(Codes(), (std::vector<int>{GridCallback::Selected, GridCallback::Draw}));
    EXPECT_EQ(calls[1].record, 703);
    // Works on the selected row, here 703, with 1 for win and 2 for draw. The draw state goes from
    // "0" to "1", so the normal and pressed colours change places.
    grid->FlipOddsButton(2);
    EXPECT_EQ(third->bnDraw->DisplayDefault().Color(), GridColours::OddsShortlisted);
    EXPECT_EQ(third->bnDraw->DisplayDown().Color(), GridColours::OddsPlain);
    // The row's stored data must change with the button, or a frame bound to it again would show
    // the old state. Field 9 is the draw state and field 8 the win state.
    EXPECT_EQ(static_cast<TStringArray*>(grid->gdMain->GetItem(IndexOf(3, 2)).Data)->at(9), "1");
    grid->FlipOddsButton(2);
    EXPECT_EQ(third->bnDraw->DisplayDefault().Color(), GridColours::OddsPlain);
    // A number without a button is ignored and does not throw.
    grid->FlipOddsButton(4);   // no such outcome

    // An empty odds text keeps its look.
    calls.clear();
    // Selects row 702 first, because the flip has no row argument and would otherwise still work
    // on 703.
    Click(second->lblEvent);
    const TColour before = second->bnWin->DisplayDefault().Color();
    grid->FlipOddsButton(1);
    EXPECT_EQ(second->bnWin->DisplayDefault().Color(), before);
    // The stored state stays too, so that look and data do not drift apart.
    EXPECT_EQ(static_cast<TStringArray*>(grid->gdMain->GetItem(IndexOf(3, 1)).Data)->at(8), "0");

    // Examine and a double click on a cell go to the screen with the row frame as sender.
    calls.clear();
    Click(first->bnExamine);
    QTest::mouseDClick(host.get(), Qt::LeftButton, {}, At(first->pnlHome));
    QTest::mouseRelease(host.get(), Qt::LeftButton, {}, At(first->pnlHome));
    std::vector<int> wanted = {GridCallback::Selected, GridCallback::Examine};
    // Three is a lower bound: selection, examine and the double click. The presses inside the
    // double click may add further calls, so the exact number is not fixed.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].code, GridCallback::Examine);
    EXPECT_EQ(calls[1].sender, first);
    // Searched for through the whole log, since its place depends on the calls the double click
    // adds.
    bool reexamined = false;
    for (const TCall& c : calls)
        reexamined |= c.code == GridCallback::Reexamine && c.sender == first;
    EXPECT_TRUE(reexamined);

    // Favourites use the same rows and columns.
    grid->Mode = GridMode::Favourites;
    calls.clear();
    Click(header->bnDraw);
    ASSERT_EQ(calls.size(), 1u);
    // No column was sorted yet in this test, so the first click gives the plain base of the draw
    // column.
    EXPECT_EQ(calls[0].sort, 13);
    grid->Mode = GridMode::Search;
    // Selects the row again so that the picture shows it in the selection colour.
    Click(second->lblEvent);
    const QImage searched = Screenshot("result_grid_search");
    // The selected row is painted in the selection colour, its odds captions in ink.
    EXPECT_TRUE(ColourAt(searched, host.get(), second->pnlEvent, QPoint(2, 2)) == ToQColor(GridColours::Selected));
    EXPECT_GT(InkIn(searched, PlaceIn(host.get(), second->bnDraw)), 5);
}

// The keyboard over Search rows whose team rows are contracted, one opened: Ctrl with the
// arrows, page and end keys selects rows that are shown, and the event row selected is the one
// painted in the selection's grey, its record going to the screen.
TEST_F(ResultGridTest, SelectionKeysSelectOnlyShownRows)
{
    const auto rows = Packed({SearchRow(801, "Premier League", "1.95", "0", "0"), SearchRow(802, "Cup", "2.10", "0", "0"),
                              SearchRow(803, "Serie A", "2.05", "0", "0")});
    Fill(GridMode::Search, GridRowType::Search, rows, new TfmeSearchHeader);
    TVirtualGrid* g = grid->gdMain;
    ASSERT_EQ(g->ItemCount(), 9);   // each event followed by its home and away team rows
    g->Expand(3, 1, false);
    ASSERT_EQ(IndexOf(GridRowType::Search + GridRowType::HomeTeam, 1), 4);
    const int events[] = {0, 3, 6};
    const QColor grey = ToQColor(GridColours::Selected);
    auto press = [&](Qt::Key key) {
        calls.clear();
        QTest::keyClick(g->HiddenEdit(), key, Qt::ControlModifier);
        return g->Selected();
    };
    // The event rows painted selected: most of the Home cell in the selection's grey.
    auto painted = [&] {
        const QImage shot = Screenshot("result_grid_keys");
        std::vector<int> out;
        for (int e : events) {
            auto* row = FrameOf<TfmeSearchRow>(e);
            if (!row)
                continue;
            const QRect cell = PlaceIn(host.get(), row->pnlHome);
            if (PixelsNear(shot, cell, grey, 2) > cell.width() * cell.height() / 2)
                out.push_back(e);
        }
        return out;
    };
    const struct {
        Qt::Key key;
        int selected;
        std::vector<int> painted;
        int record;
    } steps[] = {
        {Qt::Key_Down, 0, {0}, 801},   {Qt::Key_Down, 3, {3}, 802}, {Qt::Key_Down, 4, {}, 802},
        {Qt::Key_Down, 6, {6}, 803},   {Qt::Key_Down, 6, {6}, -1},  {Qt::Key_Up, 4, {}, 802},
        {Qt::Key_Up, 3, {3}, 802},     {Qt::Key_Up, 0, {0}, 801},   {Qt::Key_End, 6, {6}, 803},
        {Qt::Key_Home, 0, {0}, 801},   {Qt::Key_PageDown, 6, {6}, 803}, {Qt::Key_PageUp, 0, {0}, 801},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " to row " << s.selected);
        ASSERT_EQ(press(s.key), s.selected);
        EXPECT_EQ(painted(), s.painted);
        // The team row shown asks for its logos again as the rows are reloaded; the selection
        // reaches the screen once, with the row's record.
        std::vector<int> records;
        for (const TCall& c : calls)
            if (c.code == GridCallback::Selected)
                records.push_back(c.record);
        EXPECT_EQ(records, s.record < 0 ? std::vector<int>{} : std::vector<int>{s.record});
    }
}

TEST_F(ResultGridTest, TheAnalysisModeActsOnNothing)
{
    const auto rows = Packed({OverviewRow(801, "Rovers", "United", true, "1")});
    auto* header = new TfmeOverviewHeader;
    Fill(GridMode::Overview, GridRowType::Overview, rows, header);
    auto* frame = FrameOf<TfmeOverviewRow>(0);
    // The mode is changed after loading, so rows, arrows and buttons are all there to be clicked
    // and it is the mode alone that stops them.
    grid->Mode = GridMode::Analysis;
    Click(frame->bnRemove);
    Click(frame->lblHome, Qt::RightButton);
    Click(frame->imgHomeUp);
    Click(header->bnHome);
    Click(pager->bnNext);
    Click(pager->bnPrint);
    // Selecting is the virtual control's own; the grid only reports it.
    for (const TCall& c : calls)
        EXPECT_EQ(c.code, GridCallback::Selected);
    EXPECT_TRUE(grid->gdMain->IsContracted(0, 1));
    EXPECT_EQ(grid->SortOrderText(), "");
}

TEST_F(ResultGridTest, MalformedRowsShowWhatTheyHave)
{
    // Short rows of every type, a record id that is not a number, movement and emphasis that
    // are not numbers.
    std::vector<std::vector<QByteArray>> shortlist = {
        {"901", "Sun 1600", "League", "Rovers", "United", "1", "X", "1", "1.90", "3"},
        {"902", "Sun 1700", "Cup", "City", "Town", "2", "1", "up", "2.20", "bold"},
        {"abc", "Mon"},
    };
    // Packing pads all rows to ten fields, so the third has eight empty ones. Field 7 is the
    // movement and field 9 the emphasis: "1" and "3" are usable, while "up" and "bold" are not
    // numbers. No row reaches the club ids at field 14, so reading them must cope with short rows.
    const auto rows = Packed(shortlist);
    Fill(GridMode::Shortlist, GridRowType::Shortlist, rows, nullptr);
    auto* first = FrameOf<TfmeShortlistRow>(IndexOf(4, 0));
    auto* second = FrameOf<TfmeShortlistRow>(IndexOf(4, 1));
    auto* third = FrameOf<TfmeShortlistRow>(IndexOf(4, 2));
    ASSERT_TRUE(first && second && third);
    EXPECT_FALSE(first->imgMoveUpBad->isHidden());
    EXPECT_TRUE(first->pnlOdds->Label()->font().bold());
    // A movement that is not a number shows none of the five pictures, not even the one for no
    // movement.
    for (TGridPicture* p : {second->imgMoveUpGood, second->imgMoveNo, second->imgMoveDownGood,
                            second->imgMoveDownBad, second->imgMoveUpBad})
        EXPECT_TRUE(p->isHidden());
    EXPECT_FALSE(second->pnlOdds->Label()->font().bold());
    EXPECT_EQ(third->lblPlays->text(), "Mon");
    EXPECT_EQ(third->lblHome->text(), "");

    // The record id of the third row is not a number: selecting it reaches no callback.
    Click(second->lblEvent);
    ASSERT_EQ(Codes(), (std::vector<int>{GridCallback::Selected}));
    EXPECT_EQ(calls[0].record, 902);
    Click(third->lblPlays);
    Click(third->bnRemove);
    // Neither click on the third row adds a call, and RecordID keeps the last valid id.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(grid->RecordID, 902);

    // Rows of one field for every type, and pictures that are not pictures.
    for (int type = 1; type <= 5; ++type) {
        grid->Reset();
        // Types 3, 4 and 5 are paired with their modes by name; for 1 and 2 the type number is
        // also the mode number. The second row has no fields of its own and is padded to one empty
        // field, so its record id is empty.
        Fill(type == 3 ? GridMode::Search : type == 4 ? GridMode::Shortlist : type == 5 ? GridMode::Finalized : type, type,
             Packed({{"1"}, {}}), nullptr);
        ASSERT_NE(grid->gdMain->GetItem(0).Frame, nullptr) << type;
    }
    auto* team = new TfmeTeamRow(host.get());
    // The data begins like a JPEG but holds no picture, so it fails in decoding and not at the
    // first look. The length is 4 + 7 = 11 bytes.
    EXPECT_THROW(TZVKScreen::LoadPictureFromJpegString(team->pnlTeamLogo, team->imgTeamLogo, QString(),
                                                       QByteArray("\xff\xd8\xff\xe0garbage", 11)),
                 EInvalidGraphic);
    // After the failure the picture is empty, not partly loaded.
    EXPECT_TRUE(team->imgTeamLogo->Picture().isNull());

    // Flipping without a selected row is the control's index error.
    grid->Reset();
    EXPECT_THROW(grid->FlipOddsButton(1), Exception);
}

TEST_F(ResultGridTest, PrintingFollowsTheMode)
{
    const auto rows = Packed({OverviewRow(1001, "Rovers", "United", false, "1")});
    Fill(GridMode::Overview, GridRowType::Overview, rows, nullptr);
    QTemporaryDir dir;
    // Prints the loaded rows to a PDF by way of the pager's button. The rows stay the same for
    // each call, so the mode alone makes the difference.
    auto print = [&](int mode, const QString& name) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        grid->Printer = &printer;
        grid->Mode = quint8(mode);
        Click(pager->bnPrint);
        // The printer lives only inside this function, so the grid's pointer to it must be cleared
        // before returning.
        grid->Printer = nullptr;
        return QFileInfo(dir.filePath(name));
    };
    EXPECT_GT(print(GridMode::Overview, "overview.pdf").size(), 0);
    EXPECT_GT(print(GridMode::History, "history.pdf").size(), 0);
    // This mode does not print: the button starts no job and no file is created.
    EXPECT_FALSE(print(GridMode::Analysis, "analysis.pdf").exists());
}

// A Search list printed to a PDF printer from a window of the design width and from a
// maximised one: the page carries the list as shown, every column of it, inside the page's
// printable part; at the design width it is scaled by the whole factor of printer dots per
// screen pixel, and the wide list is shrunk to the page's width with its proportions kept. The
// job is named after the program and the screen.
TEST_F(ResultGridTest, APrintFitsThePageAtTheDesignWidthAndMaximised)
{
    const auto rows = Packed({SearchRow(901, "Premier League", "1.95", "0", "0"), SearchRow(902, "Cup", "2.10", "1", "0"),
                              SearchRow(903, "Serie A", "2.05", "0", "1")});
    Fill(GridMode::Search, GridRowType::Search, rows, new TfmeSearchHeader);
    grid->ScreenTitle = QStringLiteral("Search");
    QTemporaryDir dir;
    const struct {
        const char* name;
        QSize window;
        bool wholeFactor;
    } cases[] = {{"design width", {661, 400}, true}, {"maximised", {1600, 960}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->resize(c.window);
        ASSERT_TRUE(RunUntil([&] { return grid->size() == c.window; }));
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        grid->Printer = &printer;
        Click(pager->bnPrint);
        grid->Printer = nullptr;
        QFile pdf(file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const TPdfPage page = ReadPdfPage(pdf.readAll());

        EXPECT_EQ(page.Title.toStdString(), "Kestrano - Search");
        ASSERT_EQ(page.Pictures.size(), 1u);
        const TPdfPicture& picture = page.Pictures[0];
        // The picture is the list as the window shows it, from its left edge to its right.
        const QRect area = grid->gdMain->PrintArea(QMargins());
        EXPECT_EQ(area.width(), grid->gdMain->Container()->width());
        const QImage shown = grid->gdMain->Container()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(picture.Image == shown) << "printed " << picture.Image.width() << "x" << picture.Image.height()
                                            << ", shown " << shown.width() << "x" << shown.height();
        // It lies inside the printable part of the page.
        const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Point);
        EXPECT_GE(picture.Place.left(), printable.left() - 0.01);
        EXPECT_GE(picture.Place.top(), printable.top() - 0.01);
        EXPECT_LE(picture.Place.right(), printable.right() + 0.01);
        EXPECT_LE(picture.Place.bottom(), printable.bottom() + 0.01);
        // In printer dots: the whole factor where it fits, else the page's width.
        const double dots = printer.resolution() / 72.0;
        const int factor = printer.resolution() / grid->gdMain->logicalDpiX();
        ASSERT_GT(factor, 1);
        if (c.wholeFactor) {
            EXPECT_NEAR(picture.Place.width() * dots, area.width() * factor, 0.5);
            EXPECT_NEAR(picture.Place.height() * dots, area.height() * factor, 0.5);
        } else {
            EXPECT_GT(area.width() * factor, printable.width() * dots);
            EXPECT_NEAR(picture.Place.width(), printable.width(), 0.1);
            EXPECT_NEAR(picture.Place.width() / picture.Place.height(), double(area.width()) / area.height(), 0.01);
        }
    }
}

TEST_F(ResultGridTest, APrinterThatCannotStartIsTold)
{
    // What the member would see in a message box.
    class TMessages : public IPresenter {
    public:
        TMessages() { SetPresenter(this); }
        ~TMessages() override { SetPresenter(nullptr); }
        void HideMainWindow() override {}
        void ShowMessage(const QString&, const QString& text) override { shown << text; }
        void RequestQuit(int) override {}
        QStringList shown;
    } messages;
    const auto rows = Packed({OverviewRow(1101, "Rovers", "United", false, "1")});
    Fill(GridMode::Overview, GridRowType::Overview, rows, nullptr);
    QTemporaryDir dir;
    // A printer whose output cannot be opened does not begin.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("no such folder/list.pdf")));
    grid->Printer = &printer;
    Click(pager->bnPrint);
    grid->Printer = nullptr;
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("The printer could not be started.")});
    EXPECT_TRUE(calls.empty());
    // The list is as it was.
    EXPECT_NE(FrameOf<TfmeOverviewRow>(IndexOf(GridRowType::Overview)), nullptr);
}

}   // namespace
