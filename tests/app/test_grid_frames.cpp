// Mouse input goes through the window system layer, so that hit testing, transparent labels
// and the implicit grab behave as they do for a person.
#define QTEST_QPA_MOUSE_HANDLING
#include "uiFinalizedHeader.h"
#include "uiFinalizedRow.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiHistoryHeader.h"
#include "uiHistoryRow.h"
#include "uiOverviewHeader.h"
#include "uiOverviewRow.h"
#include "uiSearchHeader.h"
#include "uiSearchRow.h"
#include "uiShortlistHeader.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"
#include "uZVKScreen.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// Left and right edges of the visible direct children of a frame, in frame coordinates.
std::set<int> Edges(QWidget* frame)
{
    // Only direct children count, so a label inside a cell adds no edges. A new child counts as
    // hidden until it or its frame has been shown, so the frame must be shown before this is
    // called.
    std::set<int> edges;
    for (QObject* o : frame->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isHidden()) {
            // The right edge is x plus width, one past the last pixel, so it equals the left edge
            // of the neighbour and the set merges the two. Cells at 0 and 33, each 33 wide, give
            // 0, 33 and 66.
            edges.insert(w->x());
            edges.insert(w->x() + w->width());
        }
    return edges;
}

// Shows a frame in a window of its own and records the events it fires.
class FrameHost {
public:
    // The window becomes the frame's parent and deletes it, so the frame must come from new and
    // must not be used once the host is gone. Only the width is imposed; the frame keeps its own
    // height.
    explicit FrameHost(TGridFrame* frame, int width = 633) : frame_(frame)
    {
        window_ = std::make_unique<QWidget>();
        frame_->setParent(window_.get());
        frame_->move(0, 0);
        frame_->resize(width, frame_->height());
        window_->resize(width, frame_->height());
        // The lambda holds a pointer to this host, which is sound because the frame dies with the
        // host's window.
        frame_->Callback = [this](TVirtualFrame* sender, int id) {
            events.push_back(id);
            // The help panel reads the page to show from the sender of the help event.
            if (id == GridEvent::Help)
                helpAsked.push_back(HelpKeyword(sender));
        };
        window_->show();
        // Giving a widget a new parent hides it, so the frame is shown explicitly as well as its
        // window.
        frame_->show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a window
        // that never appears is recorded as a failure and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    ~FrameHost()
    {
        // The button state belongs to the whole application. A test that ends between Press and
        // Release would otherwise leave the button down, and the grab with it, for the next test.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(1, 1));
    }

    // Events are sent to the window at a mapped position, not to the widget itself. Whatever lies
    // on top at the widget's centre receives them, so the target must be visible and uncovered
    // there.
    QPoint At(QWidget* w) const { return w->mapTo(window_.get(), w->rect().center()); }
    void Press(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(window_.get(), b, {}, At(w)); }
    void Release(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(window_.get(), b, {}, At(w)); }
    void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        Press(w, b);
        Release(w, b);
    }
    void DoubleClick(QWidget* w)
    {
        // An ordinary click comes first, as with a real mouse, so a double click also records the
        // events of single presses. Tests therefore count the event they care about instead of
        // comparing the whole list.
        Click(w);
        QTest::mouseDClick(window_.get(), Qt::LeftButton, {}, At(w));
    }
    void RightClick(QWidget* w) { Click(w, Qt::RightButton); }

    // Tests clear this list between steps but leave helpAsked alone, so LastHelp can still give
    // the page of an earlier step. Check the events as well where it matters that help was asked
    // for just now.
    std::vector<int> events;
    // The help page asked for by each help event, in order.
    std::vector<QString> helpAsked;
    QString LastHelp() const { return helpAsked.empty() ? QStringLiteral("(none)") : helpAsked.back(); }

private:
    TGridFrame* frame_;
    // Declared after the recorded lists, so it is destroyed before them: an event fired while the
    // frame is being torn down still finds them alive.
    std::unique_ptr<QWidget> window_;
};

// ---- width sharing ----

// Qt resizes a hidden widget silently, so the frames are shown first, as the grid shows them.
void Size(QWidget* frame, int width, int height = 19)
{
    frame->show();
    frame->resize(width, height);
}

TEST(GridFrameWidths, FinalizedRowAndHeaderShareAHundredPixels)
{
    TfmeFinalizedRow row;
    // The total is 339: 239 for the fixed cells and 100 to share, so the expected shared widths
    // read as percentages.
    Size(&row, 100 + 20 + 100 + 59 + 60);
    EXPECT_EQ(row.pnlHome->width(), 33);
    EXPECT_EQ(row.pnlAway->width(), 33);
    EXPECT_EQ(row.pnlClosed->width(), 17);
    EXPECT_EQ(row.pnlBet1->width(), 5);
    EXPECT_EQ(row.pnlBet2->width(), 5);
    EXPECT_EQ(row.pnlMovement->width(), 7);

    TfmeFinalizedHeader header;
    Size(&header, 100 + 120 + 59 + 60);
    EXPECT_EQ(header.bnHome->width(), 33);
    EXPECT_EQ(header.bnAway->width(), 33);
    EXPECT_EQ(header.bnClosed->width(), 17);
    // The single Bet button spans three row cells, 5 + 5 + 7 = 17. If one of those shares changes,
    // this one must change with them.
    EXPECT_EQ(header.bnBet->width(), 17);
}

TEST(GridFrameWidths, SearchRowGivesTheRemainderToTheAwayTeam)
{
    TfmeSearchRow row;
    Size(&row, 100 + 20 + 100 + 120);
    EXPECT_EQ(row.pnlEvent->width(), 33);
    EXPECT_EQ(row.pnlHome->width(), 33);
    // Three equal shares of 100 round down to 33 each, and the last cell takes the pixel left
    // over, so that 33 + 33 + 34 fills the row.
    EXPECT_EQ(row.pnlAway->width(), 34);
}

// Every header edge falls on a cell edge of its rows, at any shared width, and the cells
// fill the row exactly.
TEST(GridFrameWidths, HeaderEdgesLieOnRowCellEdges)
{
    // Factories rather than widgets, so that each width is tried on a new pair and no layout
    // carries over from the width before.
    struct Case {
        const char* name;
        std::function<TGridFrame*()> row;
        std::function<TGridFrame*()> header;
    };
    const std::vector<Case> cases = {
        {"overview", [] { return new TfmeOverviewRow; }, [] { return new TfmeOverviewHeader; }},
        {"history", [] { return new TfmeHistoryRow; }, [] { return new TfmeHistoryHeader; }},
        {"search", [] { return new TfmeSearchRow; }, [] { return new TfmeSearchHeader; }},
        {"shortlist", [] { return new TfmeShortlistRow; }, [] { return new TfmeShortlistHeader; }},
        {"finalized", [] { return new TfmeFinalizedRow; }, [] { return new TfmeFinalizedHeader; }},
    };
    // 700, 701 and 702 leave three different remainders when divided by three, which brings out
    // rounding that differs between a row and its header.
    for (const Case& c : cases)
        for (int width : {633, 700, 701, 702, 1024}) {
            std::unique_ptr<TGridFrame> row(c.row()), header(c.header());
            Size(row.get(), width);
            Size(header.get(), width);
            // The check runs one way only: a header button may span several cells, so a row can
            // have edges that its header lacks.
            const std::set<int> rowEdges = Edges(row.get());
            for (int edge : Edges(header.get()))
                EXPECT_TRUE(rowEdges.count(edge)) << c.name << " width " << width << " header edge " << edge;
            // The set is sorted, so its last element is the rightmost edge and its first the
            // leftmost. A lost or surplus pixel in the shares shows up here.
            EXPECT_EQ(*rowEdges.rbegin(), width) << c.name;
            EXPECT_EQ(*rowEdges.begin(), 0) << c.name;
        }
}

TEST(GridFrameWidths, TeamRowAndPagerShares)
{
    TfmeTeamRow team;
    // 634 divided by three is 211 with one pixel over, which goes to the first cell. The others
    // then start at 212 and 212 + 211 = 423.
    Size(&team, 634, 113);
    EXPECT_EQ(team.pnlInfo->geometry(), QRect(0, 0, 212, 113));
    EXPECT_EQ(team.pnlTeamLogo->geometry(), QRect(212, 0, 211, 113));
    EXPECT_EQ(team.pnlSponsorLogo->geometry(), QRect(423, 0, 211, 113));

    TfmeGridHeader pager;
    Size(&pager, 641);
    EXPECT_EQ(pager.pnlShowing->width(), (641 - 240) / 2);
    // Written as the rest after the other half, not as a half of its own: 401 pixels split into
    // 200 and 201, with the odd one going to the sort panel.
    EXPECT_EQ(pager.pnlSort->width(), 641 - 240 - (641 - 240) / 2);
}

// ---- team arrows ----

TEST(GridFrameArrows, AtMostOneHideArrowShows)
{
    TfmeSearchRow row;
    // The flags stand for home up, home down, away up and away down. The row itself is never shown
    // here, so isVisible would be false for all four; isHidden tells each arrow's own state.
    auto shown = [&] {
        return std::vector<bool>{!row.imgHomeUp->isHidden(), !row.imgHomeDown->isHidden(), !row.imgAwayUp->isHidden(),
                                 !row.imgAwayDown->isHidden()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));
    row.ShowExpanded(2);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, true}));
    // Group 2 is still expanded at this point. Expanding group 1 turns the away arrow back up,
    // which is how the two down arrows exclude each other.
    row.ShowExpanded(1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, false}));
    row.ShowContracted(1);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));
    row.ShowExpanded(7);   // no such group
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true, false}));
}

// ---- mouse rules ----

TEST(GridFrameMouse, SearchRow)
{
    auto* row = new TfmeSearchRow;
    FrameHost host(row);
    // Press and release are sent apart to pin down that a cell takes focus and selects on the
    // press, without waiting for the release.
    host.Press(row->lblHome);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Focus, GridEvent::Select}));
    host.Release(row->lblHome);
    host.events.clear();

    host.RightClick(row->lblHome);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Help}));
    EXPECT_EQ(host.LastHelp(), "Search Row Home");
    host.events.clear();

    host.DoubleClick(row->pnlEvent);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), GridEvent::CellDoubleClick), 1);
    host.events.clear();

    row->bnWin->SetCaption("2.10");
    host.Click(row->bnWin);
    // A button selects the row before it reports its own action, so the owner already has the
    // right row when Win arrives. Unlike a cell, it sends no Focus.
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Select, GridEvent::Win}));
    host.events.clear();
    host.Click(row->bnLose);
    host.Click(row->bnExamine);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Select, GridEvent::Lose, GridEvent::Select, GridEvent::Examine}));
    host.events.clear();

    // Arrows fire on release only, without selecting the row.
    host.Press(row->imgHomeUp);
    EXPECT_TRUE(host.events.empty());
    host.Release(row->imgHomeUp);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::ShowHome}));
    host.events.clear();
    host.RightClick(row->imgAwayUp);
    EXPECT_EQ(host.LastHelp(), "Show Away Team Details");
}

TEST(GridFrameMouse, ShortlistRowMovementAndSelectingControls)
{
    auto* row = new TfmeShortlistRow;
    FrameHost host(row);
    // The movement cell without a picture selects, but has neither double click nor help.
    host.DoubleClick(row->pnlMovement);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), GridEvent::CellDoubleClick), 0);
    // A double click contains more than one press, and each may select, so only a lower bound is
    // checked.
    EXPECT_GE(std::count(host.events.begin(), host.events.end(), GridEvent::Select), 1);
    host.events.clear();
    host.RightClick(row->pnlMovement);
    EXPECT_TRUE(host.events.empty());

    // Once the picture is visible, it is what the mouse hits in place of the bare panel, and it
    // does have help.
    row->Movement.Show(1);
    host.RightClick(row->imgMoveUpBad);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Help}));
    EXPECT_EQ(host.LastHelp(), "Shortlist Row Movement");
    host.events.clear();

    // Here the arrow selects the row first, whereas the same arrow in a Search row fires alone.
    host.Click(row->imgAwayUp);
    host.Click(row->bnRemove);
    EXPECT_EQ(host.events,
              (std::vector<int>{GridEvent::Select, GridEvent::ShowAway, GridEvent::Select, GridEvent::Remove}));
}

TEST(GridFrameMouse, OverviewRemoveDoesNotSelectAndTheFrameItselfSelects)
{
    auto* row = new TfmeOverviewRow;
    FrameHost host(row);
    // Remove comes without a Select before it, in contrast to the Shortlist row, so the owner
    // cannot rely on the selection to know which row is meant.
    host.Click(row->bnRemove);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Remove}));
    host.events.clear();
    host.Click(row->pnlResultAway);
    EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Focus, GridEvent::Select}));
    host.events.clear();
    // A double click on an Overview cell is not an event of its own.
    host.DoubleClick(row->pnlHome);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), GridEvent::CellDoubleClick), 0);
}

// Each block has its own host, whose window and frame are gone before the next block opens its
// own.
TEST(GridFrameMouse, HeadersPagerFooterAndTeamRow)
{
    {
        auto* header = new TfmeShortlistHeader;
        FrameHost host(header);
        host.Click(header->bnBet);
        host.Click(header->bnRemoveAll);
        host.RightClick(header->bnOdds);
        EXPECT_EQ(host.events, (std::vector<int>{GridEvent::SortBet, GridEvent::RemoveAll, GridEvent::Help}));
        EXPECT_EQ(host.LastHelp(), "Shortlist Caption Odds");
    }
    {
        auto* pager = new TfmeGridHeader;
        FrameHost host(pager);
        // Each button is clicked once, in the order of the expected list, so two buttons wired the
        // wrong way round show up as swapped events.
        for (TStateButton* b : {pager->bnPrint, pager->bnRefresh, pager->bnFirst, pager->bnPrior, pager->bnLineUp,
                                pager->bnLineDown, pager->bnNext, pager->bnLast})
            host.Click(b);
        EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Print, GridEvent::Refresh, GridEvent::First, GridEvent::Prior,
                                                 GridEvent::LineUp, GridEvent::LineDown, GridEvent::Next,
                                                 GridEvent::Last}));
        host.events.clear();
        host.RightClick(pager->pnlSort);
        EXPECT_EQ(host.LastHelp(), "Grid Sort Order");
        host.RightClick(pager->bnLineDown);
        EXPECT_EQ(host.LastHelp(), "Grid Line Down");
        EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Help, GridEvent::Help}));
    }
    {
        auto* footer = new TfmeGridFooter;
        FrameHost host(footer);
        host.RightClick(footer->pnlFooter);
        EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Help}));
        EXPECT_EQ(host.LastHelp(), "Grid Footer");
    }
    {
        auto* team = new TfmeTeamRow;
        FrameHost host(team);
        // Between the labels, on the panels themselves, nothing happens.
        const QPoint bare = team->pnlInfo->mapTo(team->window(), QPoint(2, 2));
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
            QTest::mousePress(team->window(), b, {}, bare);
            QTest::mouseRelease(team->window(), b, {}, bare);
        }
        EXPECT_TRUE(host.events.empty());
        host.RightClick(team->lblManager);
        EXPECT_EQ(host.LastHelp(), "Team Details");
        host.RightClick(team->imgSponsorLogo);
        EXPECT_EQ(host.LastHelp(), "Team Sponsor Logo");
        EXPECT_EQ(host.events, (std::vector<int>{GridEvent::Help, GridEvent::Help}));
    }
}

// ---- team details and logos ----

TEST(GridTeamRow, DetailsSplitAtTheFirstColonAndBlank)
{
    TfmeTeamRow team;
    // The texts are matched to the label pairs by position, and the sixth ends up in lblSponsor2.
    // The caption keeps its colon and blank, and later colons stay in the value.
    team.LoadDetails({"Founded: 1892", "Manager: A: B", "Stadium: Anfield", "Capacity: 54,074", "Sponsor: Acme",
                      "Kit: Umbro"});
    EXPECT_EQ(team.capFounded->text(), "Founded: ");
    EXPECT_EQ(team.lblFounded->text(), "1892");
    EXPECT_EQ(team.capManager->text(), "Manager: ");
    EXPECT_EQ(team.lblManager->text(), "A: B");
    // A text without ": " leaves the pair of a reused frame as it was; a short list too.
    team.LoadDetails({"no label here", "Manager:Smith"});
    // The first text has no colon and the second has one without a blank after it, so neither is
    // split.
    EXPECT_EQ(team.capFounded->text(), "Founded: ");
    EXPECT_EQ(team.lblFounded->text(), "1892");
    EXPECT_EQ(team.lblManager->text(), "A: B");
    // The second list stops after two texts, so the sixth pair still shows the value from the
    // first load.
    EXPECT_EQ(team.lblSponsor2->text(), "Umbro");
}

TEST(GridTeamRow, LogosShowThroughTheScreensRuleAndGoBeforeAnotherClub)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The steps below need real JPEG bytes, so the test stops here if Qt cannot write that format.
    ASSERT_TRUE(image.save(&buffer, "JPG"));

    TfmeTeamRow team;
    TZVKScreen::LoadPictureFromJpegString(team.pnlTeamLogo, team.imgTeamLogo, "$FFFFFF", jpeg);
    EXPECT_FALSE(team.imgTeamLogo->Picture().isNull());
    EXPECT_EQ(ControlColour(team.pnlTeamLogo), 0xFFFFFFu);
    // Bytes that are no picture raise and change nothing.
    for (const QByteArray& bad : {jpeg.left(20), QByteArray(500, '\xff')}) {
        // One sample is the start of a real JPEG cut off after 20 bytes, the other has no JPEG
        // structure at all. The colour passed differs from the panel's white, so a panel
        // recoloured before the picture fails to decode would be noticed.
        EXPECT_THROW(TZVKScreen::LoadPictureFromJpegString(team.pnlTeamLogo, team.imgTeamLogo, "clRed", bad),
                     EInvalidGraphic);
        EXPECT_FALSE(team.imgTeamLogo->Picture().isNull());
        EXPECT_EQ(ControlColour(team.pnlTeamLogo), 0xFFFFFFu);
    }
    // Loaded for another club, the sub-row shows no logo until that club's arrive.
    TZVKScreen::LoadPictureFromJpegString(team.pnlSponsorLogo, team.imgSponsorLogo, "clRed", jpeg);
    team.ClearLogos();
    for (TGridPicture* logo : {team.imgTeamLogo, team.imgSponsorLogo})
        EXPECT_TRUE(logo->Picture().isNull());
    // The panels were white and red just before, so finding this colour on both proves that
    // ClearLogos resets the background along with the picture.
    EXPECT_EQ(ControlColour(team.pnlTeamLogo), 0x5C7B02u);
    EXPECT_EQ(ControlColour(team.pnlSponsorLogo), 0x5C7B02u);
    team.resize(633, 113);
    // Rendering to a pixmap runs the paint code at once, without a window on screen. Nothing is
    // compared; the step passes if painting gets through with null pictures.
    team.grab();   // painting with no picture is fine
}

}   // namespace
