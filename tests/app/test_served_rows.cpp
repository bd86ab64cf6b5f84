// The rows the sample service serves, as the member sees them: every cell of a History, a
// Shortlist and a Finalized row read back from the screen and held against the bet's own
// detail, their team sub-rows with the logos shown, a sort click putting the rows in the order
// the pager names, and an outcome shortlisted on Search reaching the Shortlist and, finalized,
// the Finalized list. No picture the service sends makes the JPEG decoder complain.
#include "support_clock.h"
#include "app_session.h"
#include "shared_grid.h"
#include "support_wait.h"

#include "uZVKScreen.h"
#include "uiBetDetail.h"
#include "uiFinalized.h"
#include "uiFinalizedHeader.h"
#include "uiFinalizedRow.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiGridRules.h"
#include "uiHistory.h"
#include "uiHistoryHeader.h"
#include "uiHistoryRow.h"
#include "uiSearch.h"
#include "uiSearchRow.h"
#include "uiShortlist.h"
#include "uiShortlistHeader.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"
#include "uqzDates.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QDateEdit>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the JPEG decoder said while a test ran.
QStringList decoderMessages;
// The handler in force before the test. CatchDecoderMessages passes messages on to it, and
// TearDown puts it back.
QtMessageHandler previousHandler = nullptr;

// Keeps a copy of messages that concern image decoding, told by their category or by JFIF or JPEG
// in the text, and hands each message on so nothing vanishes from the log.
void CatchDecoderMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message can come without a category, and the text alone then decides.
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (category.contains(QLatin1String("imageio")) || message.contains(QLatin1String("JFIF"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("JPEG"), Qt::CaseInsensitive))
        decoderMessages << message;
    if (previousHandler)
        previousHandler(type, context, message);
}

// A browser that loads nothing, so the screens can be built without a web engine. A scroll query
// is answered at once with the widget's own height for both figures, so a caller waiting for the
// answer is not left hanging.
class TPlainBrowser : public TEmbeddedWB {
public:
    explicit TPlainBrowser(QWidget* parent) : TEmbeddedWB(parent) {}
    void Navigate(const QUrl&) override {}
    void ScrollBy(int) override {}
    void QueryScroll(std::function<void(int, int)> Answer) override { Answer(height(), height()); }
    void ActivateDocument() override {}
};

// "Home v Away - (BX)": the clubs and the two parts of the bet.
struct TTeams {
    // bet1 is B for backing or L for laying, and bet2 is the outcome: 1, X or 2. Both are empty
    // when the caption has no bet in brackets.
    QString home, away, bet1, bet2;
};
// Takes a caption apart, so "Home v Away - (BX)" gives Home, Away, B and X. A caption of another
// form gives four empty strings, which then fail the comparison with the row.
TTeams ParseTeams(const QString& caption)
{
    // The away part matches as little as it can, or it would swallow the optional bet at the end.
    // The home part matches as much as it can, so a caption with two " v " splits at the last one.
    static const QRegularExpression form(QStringLiteral("^(.+) v (.+?)(?: - \\((.)(.)\\))?$"));
    const QRegularExpressionMatch m = form.match(caption);
    return m.hasMatch() ? TTeams{m.captured(1), m.captured(2), m.captured(3), m.captured(4)} : TTeams{};
}

// "League, dd-mm-yyyy hh:nn": the competition and the kick-off.
std::pair<QString, QDateTime> ParseEvent(const QString& caption)
{
    // The last comma is used, so a competition with a comma in its name stays whole. A caption
    // without a readable time gives an invalid QDateTime, which the tests check for.
    const int comma = caption.lastIndexOf(QLatin1String(", "));
    return {caption.left(comma), QDateTime::fromString(caption.mid(comma + 2), QStringLiteral("dd-MM-yyyy hh:mm"))};
}

// Builds one line of a row's hint as the screens write it: the label in italics, the indent for
// the value, then the value. Tests compare whole lines, so the indent has to match too.
QString Part(const char* label, int indent, const QString& text)
{
    // The text is appended after the arg calls, so a percent sign in it cannot be taken for a
    // marker.
    return QStringLiteral("<I>%1</I><IND x=\"%2\">").arg(QLatin1String(label)).arg(indent) + text;
}

// A time as the rows show it, to the minute.
QString Minute(TDateTime value)
{
    // Half a second is added before the seconds are cut off. A time that comes out of the
    // conversion as 14:29:59.999 then shows as 14:30 and not as 14:29.
    return DateTimeOf(value).addMSecs(500).toString(QStringLiteral("dd-MM-yyyy hh:mm"));
}

// Logs in once per test and builds a host window with one grid and one pager. The screens a test
// makes share these, so one has to be hidden before the next is shown. TearDown also fails the
// test if the image decoder complained.
class ServedRowsTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // The list outlives a single test, so it is emptied before the handler starts to fill it.
        decoderMessages.clear();
        previousHandler = qInstallMessageHandler(CatchDecoderMessages);
        // Set before any screen exists, because a screen that needs a browser asks this factory
        // for one.
        SetBrowserFactory([](QWidget* parent) -> TEmbeddedWB* { return new TPlainBrowser(parent); });
        // Stops SetUp when the login fails, as the screens below are useless without a session.
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
        host = std::make_unique<QWidget>();
        host->resize(1000, 760);
        const TScreenColumn column = NewScreenColumn(host.get(), 330);
        top = column.top;
        grid = column.shared.grid;
        pager = column.shared.pager;
        // The layout gives whichever screen is added the full area above the grid.
        new QVBoxLayout(top);
        top->layout()->setContentsMargins(0, 0, 0, 0);
        host->show();
        // Clicks and visibility checks need a window that is really on screen, so SetUp waits for
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        // The screens go first, since they hold a plain pointer to the master that is released
        // next. The decoder's messages are judged at the end, so complaints made while closing
        // count as well.
        CloseAsTheMemberArea(host);
        master.reset();
        SetBrowserFactory(nullptr);
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(decoderMessages.isEmpty()) << decoderMessages.join(QLatin1Char('\n')).toStdString();
        AppSessionTest::TearDown();
    }

    template <class TScreen>
    TScreen* Make()
    {
        // The screen is owned by its Qt parent, so tests keep a bare pointer and never delete it.
        // The empty function at the end ignores the events the screen reports to its owner.
        auto* screen = new TScreen(host.get(), top, alNone, master.get(), grid, [](QObject*, int) {});
        top->layout()->addWidget(screen);
        return screen;
    }
    template <class TScreen>
    void Show(TScreen* screen)
    {
        screen->ShowFrame();
        QCoreApplication::processEvents();
    }

    // The level-0 items of the grid, in order.
    std::vector<int> Rows() const
    {
        // Team sub-rows are items too, at level 1 between the rows, so the third row is seldom
        // item 2. The indexes hold until the grid is filled again.
        std::vector<int> out;
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            if (grid->gdMain->GetItem(i).Level == 0)
                out.push_back(i);
        return out;
    }
    int RecordOf(int index) const
    {
        // The first field of a row's data is its record ID.
        return static_cast<const TStringArray*>(grid->gdMain->GetItem(index).Data)->first().toInt();
    }
    int IndexOfRecord(int id) const
    {
        for (int i : Rows())
            if (RecordOf(i) == id)
                return i;
        // The -1 is accepted by Frame, which turns it into null, so the two can be chained.
        return -1;
    }
    template <class T>
    T* Frame(int index) const
    {
        // Null covers three cases: no such row, an item without a frame because it is not on
        // screen, and a frame of another class.
        return index < 0 ? nullptr : qobject_cast<T*>(grid->gdMain->GetItem(index).Frame);
    }
    // The team sub-row of a row in a group (1 home, 2 away), or -1.
    int SubRow(int index, int group) const
    {
        // A row's sub-rows follow it directly, so the scan ends at the next item that is not at
        // level 1. Without that stop it would pick up the details of a later row.
        for (int i = index + 1; i < grid->gdMain->ItemCount() && grid->gdMain->GetItem(i).Level == 1; ++i)
            if (grid->gdMain->GetItem(i).Group == group)
                return i;
        return -1;
    }
    void Select(QWidget* cell)
    {
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        QCoreApplication::processEvents();
    }
    void Press(TStateButton* button)
    {
        // The button is a wrapper, and its face is the widget that takes the mouse.
        QTest::mouseClick(button->Face(), Qt::LeftButton, {}, button->Face()->rect().center());
        QCoreApplication::processEvents();
    }
    static QString Cell(const TGridCell* cell) { return cell->Label()->text(); }
    // The one movement picture shown: -2 .. 2, or 99 when none or more than one shows.
    template <class TRow>
    static int MovementShown(const TRow* row)
    {
        // The sign is the direction of the odds, and the size tells good from bad: 2 is a rise in
        // the member's favour, -1 a fall against him.
        const std::pair<int, TGridPicture*> pictures[] = {{-2, row->imgMoveDownGood},
                                                         {-1, row->imgMoveDownBad},
                                                         {0, row->imgMoveNo},
                                                         {1, row->imgMoveUpBad},
                                                         {2, row->imgMoveUpGood}};
        int shown = 99, count = 0;
        for (const auto& [value, picture] : pictures)
            if (picture->isVisibleTo(row->pnlMovement)) {
                shown = value;
                ++count;
            }
        // Two pictures at once is as wrong as none, and both give 99, which matches no real
        // movement.
        return count == 1 ? shown : 99;
    }
    // Opens each team sub-row of the row shown and checks what it shows: the six details in
    // their pairs and both logos decoded on the club's colour. Returns the groups it found.
    int CheckTeams(int index, int typeID)
    {
        int found = 0;
        for (int group : {1, 2}) {
            // A club without details has no sub-row. That is not a failure, only a lower count in
            // the result.
            const int sub = SubRow(index, group);
            if (sub < 0)
                continue;
            EXPECT_EQ(grid->gdMain->GetItem(sub).TypeID, typeID + (group == 1 ? GridRowType::HomeTeam : GridRowType::AwayTeam));
            // The sub-row gets its frame once it is open and in view, so it is expanded, scrolled
            // to and given time to appear before the frame is asked for.
            grid->gdMain->Expand(index, group, false);
            grid->gdMain->ScrollTo(index);
            QCoreApplication::processEvents();
            auto* team = Frame<TfmeTeamRow>(sub);
            // An expectation followed by a test, since the fatal assertions of googletest cannot
            // be used in a function that returns a value.
            EXPECT_NE(team, nullptr);
            if (!team)
                continue;
            ++found;
            EXPECT_GT(team->TeamID.toInt(), 0);
            const std::pair<QLabel*, const char*> captions[] = {
                {team->capFounded, "Founded: "}, {team->capManager, "Manager: "}, {team->capStadium, "Stadium: "},
                {team->capCapacity, "Capacity: "}, {team->capSponsor1, "Sponsor: "}, {team->capSponsor2, "Kit: "}};
            for (const auto& [label, text] : captions)
                EXPECT_EQ(label->text(), QLatin1String(text));
            EXPECT_GT(team->lblFounded->text().toInt(), 1800);
            for (QLabel* value : {team->lblManager, team->lblStadium, team->lblCapacity, team->lblSponsor1, team->lblSponsor2})
                EXPECT_FALSE(value->text().isEmpty());
            // The size is that of the decoded picture. A picture that failed to decode could not
            // have it, so this checks the decoding without comparing pixels.
            EXPECT_EQ(team->imgTeamLogo->Picture().size(), QSize(96, 104));
            EXPECT_EQ(team->imgSponsorLogo->Picture().size(), QSize(168, 64));
            QByteArray picture;
            QString colour;
            master->FindLookup("Team" + team->TeamID.toUtf8(), picture, colour);
            // The panel is compared with the colour held in the cache for this club, so a colour
            // left over from another club would be noticed.
            EXPECT_EQ(team->pnlTeamLogo->Color(), ColourFromText(colour));
            EXPECT_NE(team->pnlTeamLogo->Color(), TColour(0xFFFFFF));   // the club's colour, not the blank
            // Closed again, so that the rows below keep their places for the caller's next pass.
            grid->gdMain->Contract(index, group, false);
            QCoreApplication::processEvents();
        }
        return found;
    }

    // Declared before the host, so that should both still be alive at the end, the host and its
    // screens are destroyed before the master they point to.
    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    QWidget* top = nullptr;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
};

// Selects each row in turn and compares its cells with the detail the service sends for that bet.
// Row and detail arrive by separate requests, so agreement shows that both describe the same bet.
TEST_F(ServedRowsTest, EveryCellOfAShortlistRowIsItsBets)
{
    auto* screen = Make<TfmeShortlist>();
    Show(screen);
    const std::vector<int> rows = Rows();
    // The list is filled on opening, with no button pressed.
    ASSERT_EQ(rows.size(), 10u);
    int withTeams = 0, withoutSome = 0;
    for (int index : rows) {
        auto* row = Frame<TfmeShortlistRow>(index);
        ASSERT_NE(row, nullptr) << index;
        SCOPED_TRACE(RecordOf(index));
        Select(row->lblAway);
        ASSERT_TRUE(screen->pnlBet->isVisible());
        const TShortlist& s = screen->Shortlist();
        // Makes sure the detail belongs to this row before anything is compared with it. A
        // selection that did nothing would leave the previous bet in place.
        ASSERT_EQ(s.DetailBetID, RecordOf(index));

        // The clubs, the bet, the competition and the kick-off of the bet's own detail.
        const TTeams teams = ParseTeams(s.TeamsCaption);
        const auto [league, kickOff] = ParseEvent(s.EventCaption);
        EXPECT_EQ(row->lblHome->text(), teams.home);
        EXPECT_EQ(row->lblAway->text(), teams.away);
        EXPECT_EQ(Cell(row->pnlBet1), teams.bet1);
        EXPECT_EQ(Cell(row->pnlBet2), teams.bet2);
        EXPECT_TRUE(teams.bet1 == "B" || teams.bet1 == "L");
        EXPECT_TRUE(QStringList({"1", "X", "2"}).contains(teams.bet2));
        EXPECT_EQ(row->lblEvent->text(), league);
        ASSERT_TRUE(kickOff.isValid());
        // A shortlisted bet can still be placed, so its match lies ahead of the test clock.
        EXPECT_GT(kickOff, TestMoment());
        EXPECT_EQ(row->lblPlays->text(), kickOff.toString(QStringLiteral("ddd dd-MM hh:mm")));

        // The odds: the best bookmaker's, bold when they moved the member's way since the bet
        // was shortlisted, and the picture of that move.
        const double now = Cell(row->pnlOdds).toDouble();
        EXPECT_EQ(Cell(row->pnlOdds), screen->Head->lblOdds[0]->text());
        const bool backing = teams.bet1 == "B";
        // Rising odds favour a backer and falling odds a layer. Shortlisted at 2.00 and now 2.20
        // gives 2 when backing and 1 when laying. Now 1.80 gives -1 when backing and -2 when
        // laying. The fuzzy comparison keeps rounding in the last digits from counting as a move.
        const int expected = qFuzzyCompare(now, s.OddsShortlisted) ? 0
                             : now > s.OddsShortlisted            ? (backing ? 2 : 1)
                                                                   : (backing ? -1 : -2);
        EXPECT_EQ(MovementShown(row), expected) << now << " " << s.OddsShortlisted;
        EXPECT_EQ(row->pnlOdds->Label()->font().bold(), expected == 2 || expected == -2);

        // The hints: when it was shortlisted, when betting closes, how long until then; the
        // odds it was shortlisted at.
        const QStringList hint = GridRules::Hint(row->pnlPlays).split(QLatin1String("<BR>"));
        ASSERT_EQ(hint.size(), 3);
        EXPECT_EQ(hint[0], Part("Shortlisted at:", 85, Minute(s.ShortlistedAt)));
        EXPECT_EQ(hint[1], Part("Closes at:", 85, kickOff.toString(QStringLiteral("dd-MM-yyyy hh:mm"))));
        // The time left is not worked out again here. The line must start with its label and must
        // not say that betting is closed.
        EXPECT_TRUE(hint[2].startsWith(Part("Closes in:", 85, QString())));
        EXPECT_NE(hint[2], Part("Closes in:", 85, QStringLiteral("Closed")));
        EXPECT_EQ(GridRules::Hint(row->pnlOdds), Part("Shortlisted at:", 80, QString::number(s.OddsShortlisted, 'f', 2)));

        const int teamRows = CheckTeams(index, GridRowType::Shortlist);
        // The comparison adds one when both clubs have details. The next line counts the rest, so
        // each row falls into one of the two.
        withTeams += teamRows == 2;
        withoutSome += teamRows < 2;
    }
    // Rows with both clubs' details, and rows that lack one or both.
    EXPECT_GT(withTeams, 0);
    EXPECT_GT(withoutSome, 0);
}

// As for the Shortlist, with the odds taken and the stake added, and with matches on both sides of
// the test clock. That makes the closed mark and the closing hint testable both ways.
TEST_F(ServedRowsTest, EveryCellOfAFinalizedRowIsItsBets)
{
    auto* screen = Make<TfmeFinalized>();
    Show(screen);
    const std::vector<int> rows = Rows();
    ASSERT_EQ(rows.size(), 15u);
    int closed = 0, open = 0, withTeams = 0, withoutSome = 0;
    for (int index : rows) {
        // Not every one of the 15 rows need be in view, and one that is not has no frame, so each
        // is scrolled to first.
        grid->gdMain->ScrollTo(index);
        QCoreApplication::processEvents();
        auto* row = Frame<TfmeFinalizedRow>(index);
        ASSERT_NE(row, nullptr) << index;
        SCOPED_TRACE(RecordOf(index));
        Select(row->lblAway);
        ASSERT_TRUE(screen->pnlBet->isVisible());
        const TFinalized& f = screen->Finalized();
        ASSERT_EQ(f.DetailBetID, RecordOf(index));

        const TTeams teams = ParseTeams(f.TeamsCaption);
        const auto [league, kickOff] = ParseEvent(f.EventCaption);
        ASSERT_TRUE(kickOff.isValid());
        EXPECT_FALSE(league.isEmpty());
        EXPECT_EQ(row->lblHome->text(), teams.home);
        EXPECT_EQ(row->lblAway->text(), teams.away);
        EXPECT_EQ(Cell(row->pnlBet1), teams.bet1);
        EXPECT_EQ(Cell(row->pnlBet2), teams.bet2);
        EXPECT_EQ(row->lblPlays->text(), kickOff.toString(QStringLiteral("ddd dd-MM hh:mm")));
        // The odds the member took and the stake.
        EXPECT_EQ(Cell(row->pnlOdds), QString::number(f.OddsTaken, 'f', 2));
        bool number = false;
        EXPECT_GT(Cell(row->pnlStake).toDouble(&number), 0);
        EXPECT_TRUE(number) << Cell(row->pnlStake).toStdString();
        // Closed once the match has begun: the picture in place of "No".
        const bool begun = kickOff <= TestMoment();
        EXPECT_EQ(row->imgClosed->isVisibleTo(row), begun);
        // The cell holds a single space when the picture takes its place, not an empty text.
        EXPECT_EQ(Cell(row->pnlClosed), begun ? QStringLiteral(" ") : QStringLiteral("No"));
        (begun ? closed : open)++;
        // The direction is not worked out here. It is enough that exactly one movement picture
        // shows.
        EXPECT_NE(MovementShown(row), 99);

        const QStringList hint = GridRules::Hint(row->pnlPlays).split(QLatin1String("<BR>"));
        ASSERT_EQ(hint.size(), 3);
        EXPECT_EQ(hint[0], Part("Finalized at:", 85, Minute(f.FinalizedAt)));
        EXPECT_EQ(hint[1], Part("Closes at:", 85, kickOff.toString(QStringLiteral("dd-MM-yyyy hh:mm"))));
        // Compares two truths, so it fails both when a begun match lacks "Closed" and when a
        // coming one has it.
        EXPECT_EQ(hint[2] == Part("Closes in:", 85, QStringLiteral("Closed")), begun);

        const int teamRows = CheckTeams(index, GridRowType::Finalized);
        withTeams += teamRows == 2;
        withoutSome += teamRows < 2;
    }
    // Both kinds must have turned up, or the checks above would have tried one branch only.
    EXPECT_GT(closed, 0);
    EXPECT_GT(open, 0);
    EXPECT_GT(withTeams, 0);
    EXPECT_GT(withoutSome, 0);
}

TEST_F(ServedRowsTest, EveryCellOfAHistoryRowIsItsBets)
{
    auto* screen = Make<TfmeHistory>();
    Show(screen);
    // Everything the member ever settled, backing bets.
    screen->dtStart->setDate(TestDay().addYears(-1));
    Press(screen->bnShow);
    const std::vector<int> rows = Rows();
    ASSERT_EQ(rows.size(), 10u);
    int won = 0, lost = 0;
    for (int index : rows) {
        auto* row = Frame<TfmeHistoryRow>(index);
        ASSERT_NE(row, nullptr) << index;
        SCOPED_TRACE(RecordOf(index));
        Select(row->lblAway);
        const THistory& h = screen->History();
        ASSERT_EQ(h.ChartBetID, RecordOf(index));

        const TTeams teams = ParseTeams(h.TeamsCaption);
        const auto [league, kickOff] = ParseEvent(h.EventCaption);
        ASSERT_TRUE(kickOff.isValid());
        // Settled bets belong to matches already played.
        EXPECT_LT(kickOff, TestMoment());
        EXPECT_EQ(row->lblPlayed->text(), kickOff.toString(QStringLiteral("dd-MM-yyyy")));
        EXPECT_EQ(row->lblHome->text(), teams.home);
        EXPECT_EQ(row->lblAway->text(), teams.away);
        bool number = false;
        // Only the flag matters: the result must be a number, and nil is a valid score.
        Cell(row->pnlResultHome).toInt(&number);
        EXPECT_TRUE(number);
        Cell(row->pnlResultAway).toInt(&number);
        EXPECT_TRUE(number);
        // A backing bet returns the stake times the odds taken, or nothing.
        const double stake = Cell(row->pnlStake).toDouble(&number);
        EXPECT_TRUE(number && stake > 0);
        const QString returned = Cell(row->pnlReturn);
        if (returned == QLatin1String("0.00"))
            ++lost;
        else {
            // A stake of 20.00 at odds of 2.75 must show 55.00. Both sides are compared as text
            // with two decimals, so the rounding shown to the member is checked too.
            EXPECT_EQ(returned, QString::number(stake * h.OddsTaken, 'f', 2));
            ++won;
        }
        const QStringList hint = GridRules::Hint(row->pnlPlayed).split(QLatin1String("<BR>"));
        ASSERT_EQ(hint.size(), 2);
        EXPECT_EQ(hint[0], Part("Closed at:", 85, kickOff.toString(QStringLiteral("dd-MM-yyyy hh:mm"))));
        EXPECT_EQ(hint[1], Part("Finalized at:", 85, Minute(h.FinalizedAt)));
        // The count is not used here, so rows without club details are accepted as they are.
        CheckTeams(index, GridRowType::History);
    }
    // At least one bet of each kind, so that both forms of the return have been seen.
    EXPECT_GT(won, 0);
    EXPECT_GT(lost, 0);
}

// A sort button puts the rows in the order the pager names, and the next click turns it round.
TEST_F(ServedRowsTest, ASortClickOrdersTheRowsAsThePagerSays)
{
    // The steps are functions because the screens, headers and rows do not exist yet when the
    // table is written. Each is called at the moment it is needed.
    struct TCase {
        std::function<void()> show;
        std::function<TStateButton*()> button;
        std::function<QString(int)> value;   // the cell sorted on, of a row by its index
        // Tells whether cells are compared as numbers. As text, "10.50" would come before "9.00".
        bool numbers;
        QString ascending, descending;
    };
    // Filled in by the cases as they run and captured by reference. The second case uses the
    // screen the first has made, and later ones hide the screen before them, so the order of the
    // table matters.
    TfmeShortlist* shortlist = nullptr;
    TfmeFinalized* finalized = nullptr;
    TfmeHistory* history = nullptr;
    auto* g = grid->gdMain;
    const TCase cases[] = {
        {[&] { Show(shortlist = Make<TfmeShortlist>()); },
         [&] { return qobject_cast<TfmeShortlistHeader*>(g->Header())->bnOdds; },
         [&](int i) { return Cell(Frame<TfmeShortlistRow>(i)->pnlOdds); }, true, "Odds ascending", "Odds descending"},
        {[&] { Show(shortlist); }, [&] { return qobject_cast<TfmeShortlistHeader*>(g->Header())->bnHome; },
         [&](int i) { return Frame<TfmeShortlistRow>(i)->lblHome->text(); }, false, "Home ascending", "Home descending"},
        {[&] { shortlist->HideFrame(); Show(finalized = Make<TfmeFinalized>()); },
         [&] { return qobject_cast<TfmeFinalizedHeader*>(g->Header())->bnStake; },
         [&](int i) { return Cell(Frame<TfmeFinalizedRow>(i)->pnlStake); }, true, "Stake ascending", "Stake descending"},
        {[&] {
             finalized->HideFrame();
             Show(history = Make<TfmeHistory>());
             Press(history->bnShow);
         },
         [&] { return qobject_cast<TfmeHistoryHeader*>(g->Header())->bnPlayed; },
         [&](int i) {
             // The date is turned round to year, month, day, so that comparing texts compares
             // dates: 12-01-2024 becomes 20240112 and sorts before 03-02-2024, which becomes
             // 20240203.
             return QDate::fromString(Frame<TfmeHistoryRow>(i)->lblPlayed->text(), QStringLiteral("dd-MM-yyyy"))
                 .toString(QStringLiteral("yyyyMMdd"));
         },
         false, "Played ascending", "Played descending"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ascending.toStdString());
        c.show();
        ASSERT_FALSE(Rows().empty());
        for (bool up : {true, false}) {
            // The button is fetched anew for each click, because a sort fills the grid again and
            // the header is reached through it.
            Press(c.button());
            EXPECT_EQ(pager->pnlSort->Label()->text(), up ? c.ascending : c.descending);
            QStringList shown;
            // Only rows with a frame have cells to read, so the order is checked over the rows in
            // view.
            for (int i : Rows())
                if (Frame<TGridFrame>(i))
                    shown << c.value(i);
            // With only a few values, a wrong order could pass for a right one by chance.
            ASSERT_GT(shown.size(), 4);
            QStringList sorted = shown;
            // A stable sort leaves equal values in the order shown, so ties never count as a
            // difference. Descending uses its own strict comparison, since the negation of "less"
            // would call equal values ordered, which the sort does not allow.
            std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
                const bool less = c.numbers ? a.toDouble() < b.toDouble() : a < b;
                const bool more = c.numbers ? a.toDouble() > b.toDouble() : a > b;
                return up ? less : more;
            });
            EXPECT_EQ(shown, sorted);
            // If the first and last values were equal, a column of ties would pass in any order.
            EXPECT_NE(shown.first(), shown.last());   // a column whose order shows
        }
    }
}

// Shortlisting on Search is the service's own: the outcome stands on the Shortlist, its button
// shows it on the next search, and finalized it moves to the Finalized list with the member's
// odds and stake.
TEST_F(ServedRowsTest, AnOutcomeShortlistedOnSearchReachesTheShortlistAndFinalized)
{
    auto* search = Make<TfmeSearch>();
    Show(search);
    Press(search->bnSearch);
    // Some outcomes may be shortlisted already, and clicking one of those would take it off. The
    // first row whose draw button is plain is used.
    int index = -1;
    for (int i : Rows()) {
        auto* row = Frame<TfmeSearchRow>(i);
        if (row && row->bnDraw->DisplayDefault().Color() == GridColours::OddsPlain) {
            index = i;
            break;
        }
    }
    ASSERT_GE(index, 0);
    // The record ID is kept because the index means nothing once the grid has been filled again.
    const int event = RecordOf(index);
    auto* row = Frame<TfmeSearchRow>(index);
    // Copied out now, as they are compared long after this row has gone from the grid.
    const QString home = row->lblHome->text(), away = row->lblAway->text(), odds = row->bnDraw->Caption();
    Press(row->bnDraw);
    ASSERT_EQ(row->bnDraw->DisplayDefault().Color(), GridColours::OddsShortlisted);

    // A new search shows it from the service.
    search->HideFrame();
    // Leaving and returning drops what the screen itself remembered, so the colour found now comes
    // from the service's reply.
    Show(search);
    Press(search->bnSearch);
    ASSERT_GE(IndexOfRecord(event), 0);
    EXPECT_EQ(Frame<TfmeSearchRow>(IndexOfRecord(event))->bnDraw->DisplayDefault().Color(), GridColours::OddsShortlisted);
    search->HideFrame();

    auto* shortlist = Make<TfmeShortlist>();
    Show(shortlist);
    // A larger page, so that the added bet is on it wherever the sort order puts it.
    shortlist->edRecords->setValue(50);
    Press(shortlist->bnShow);
    // The bet's own ID is not known in advance, as it is not the event's. The new row is
    // recognised by an ID above 5412, and if several qualify the last one is taken.
    int added = -1;
    for (int i : Rows())
        if (RecordOf(i) > 5412)
            added = i;
    ASSERT_GE(added, 0);
    const int bet = RecordOf(added);
    auto* mine = Frame<TfmeShortlistRow>(added);
    // The row may be out of view and so have no frame. It is scrolled to and asked for once more.
    if (!mine) {
        grid->gdMain->ScrollTo(added);
        QCoreApplication::processEvents();
        mine = Frame<TfmeShortlistRow>(added);
    }
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->lblHome->text(), home);
    EXPECT_EQ(mine->lblAway->text(), away);
    // The search was for backing bets and the draw button was pressed, hence B and X.
    EXPECT_EQ(Cell(mine->pnlBet1), QStringLiteral("B"));
    EXPECT_EQ(Cell(mine->pnlBet2), QStringLiteral("X"));
    EXPECT_EQ(Cell(mine->pnlOdds), odds);
    // Just shortlisted at the present odds, so nothing has moved yet.
    EXPECT_EQ(MovementShown(mine), 0);

    // Finalized at the member's fair odds and stake.
    Select(mine->lblAway);
    ASSERT_TRUE(shortlist->pnlBet->isVisible());
    EXPECT_EQ(shortlist->Head->lblTeams->text(), home + QStringLiteral(" v ") + away + QStringLiteral(" - (BX)"));
    // The member's own figures. The Finalized row must show these and not the odds on offer.
    shortlist->edFairOdds->setValue(2.75);
    shortlist->edStake->setValue(20);
    Press(shortlist->bnFinalize);
    EXPECT_FALSE(shortlist->pnlBet->isVisible());
    // Finalizing closes the bet's panel and takes the bet off this list, without another press of
    // Show.
    EXPECT_EQ(IndexOfRecord(bet), -1);
    shortlist->HideFrame();

    auto* finalized = Make<TfmeFinalized>();
    Show(finalized);
    finalized->edRecords->setValue(50);
    Press(finalized->bnShow);
    // The bet keeps its ID when it moves between the lists, so the same number finds it here.
    const int done = IndexOfRecord(bet);
    ASSERT_GE(done, 0);
    grid->gdMain->ScrollTo(done);
    QCoreApplication::processEvents();
    auto* final = Frame<TfmeFinalizedRow>(done);
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->lblHome->text(), home);
    EXPECT_EQ(Cell(final->pnlBet1) + Cell(final->pnlBet2), QStringLiteral("BX"));
    EXPECT_EQ(Cell(final->pnlOdds), QStringLiteral("2.75"));
    EXPECT_EQ(Cell(final->pnlStake), QStringLiteral("20.00"));
    EXPECT_EQ(Cell(final->pnlClosed), QStringLiteral("No"));
    // The comparison stops at the day, so the exact minute of finalizing does not matter.
    EXPECT_TRUE(GridRules::Hint(final->pnlPlays).startsWith(
        Part("Finalized at:", 85, TestMoment().toString(QStringLiteral("dd-MM-yyyy")))));
    finalized->HideFrame();

    // Off the shortlist, the outcome's button is plain again.
    Show(search);
    Press(search->bnSearch);
    ASSERT_GE(IndexOfRecord(event), 0);
    // The same screen object is shown again, yet the button must follow the service, where the
    // outcome is no longer on the shortlist.
    EXPECT_EQ(Frame<TfmeSearchRow>(IndexOfRecord(event))->bnDraw->DisplayDefault().Color(), GridColours::OddsPlain);
    search->HideFrame();
}

}  // namespace
