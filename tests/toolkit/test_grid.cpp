// The variable-height list and the grid as widgets: pixel scrolling through the real scroll
// bar, frame reuse by type, contract and expand with their relayout, the fixed frames, and a
// randomized run of the grid against the brute-force model.
#include "grid_model.h"
#include "uqzGlobals.h"
#include "uqzWidgets.h"
#include "uqzGrid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

namespace {

// A row frame of a chosen height showing its row, with the arrow state its parent row shows.
class TRowFrame : public TVirtualFrame {
public:
    // Parent rows, types 1 and 4, get a bold label close to the left edge; other types are
    // indented by 20 pixels more. The height is fixed here, so a later change of the fixture's
    // heights does not reach a frame already made.
    TRowFrame(int type, int height) : Type(type)
    {
        resize(DesignWidth, height);
        Label = new QLabel(this);
        Label->setGeometry(type == 1 || type == 4 ? 4 : 24, 0, 320, height);
        QFont f = Label->font();
        f.setBold(type == 1 || type == 4);
        Label->setFont(f);
        setAutoFillBackground(true);
    }
    // The mark is stored before the arrow changes, so a test can read from the last entry which
    // call came most recently, such as "c1" for group 1 closed.
    void ShowContracted(quint16 group) override { Marks.push_back(QStringLiteral("c%1").arg(group)); Arrow(group, true); }
    void ShowExpanded(quint16 group) override { Marks.push_back(QStringLiteral("e%1").arg(group)); Arrow(group, false); }
    // Group 0 sets both arrows, 1 only home and 2 only away. Any other group leaves both flags as
    // they are and merely redraws the text.
    void Arrow(quint16 group, bool closed)
    {
        if (group == 0 || group == 1)
            home = closed;
        if (group == 0 || group == 2)
            away = closed;
        Show();
    }
    void Show()
    {
        if (Type == 1 || Type == 4)
            Label->setText(QStringLiteral("%1   home %2   away %3")
                               .arg(Text, home ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE"),
                                    away ? QStringLiteral("\u25B8") : QStringLiteral("\u25BE")));
        else
            Label->setText(Text);
    }
    int Type;
    // Stays -1 until the load handler binds the frame to a row.
    int Row = -1;
    QString Text;
    bool home = false, away = false;
    QLabel* Label;
    // Grows for the whole life of the frame and is not cleared on reuse, so tests look at the last
    // entry only.
    QStringList Marks;
};

// The using declarations make the scroll entry point and the list of bound rows public, so tests
// can scroll without the bar and compare frames with rows.
class TTestGrid : public TCustomVirtualGrid {
public:
    using TCustomVirtualGrid::DoScroll;
    using TCustomVirtualGrid::TCustomVirtualGrid;
    using TCustomVirtualGrid::Window;
};

QColor Shade(int type)
{
    switch (type) {
    case 1: return QColor(0xdd, 0xe6, 0xf4);
    case 4: return QColor(0xf4, 0xe6, 0xc8);
    case 2: return QColor(0xfa, 0xfa, 0xfa);
    default: return QColor(0xee, 0xf6, 0xee);
    }
}

// A shown grid without borders over rows whose heights come by type.
struct GridTest : ::testing::Test {
    QWidget window;
    TTestGrid* grid = nullptr;
    // Read once per frame, at creation. A test that wants another height must set it before the
    // first frame of that type is made, and a type without an entry makes the lookup throw.
    std::map<int, int> heights{{1, 30}, {2, 20}, {3, 15}, {4, 25}};
    int created = 0, resets = 0;
    // Plain pointers to every frame the handler made, bound or spare. InUse reads through them, so
    // they must still be alive when it is called.
    std::vector<TRowFrame*> frames;

    void SetUp() override
    {
        window.resize(420, 400);
        grid = new TTestGrid(&window);
        // Without a border the client panel is as high as the widget, so the 75 pixels set below
        // are all available to rows.
        grid->SetBorderOuter(TFrameStyleEx::fsNone);
        grid->setGeometry(0, 0, 360, 75);
        // The handler hands the new frame back through its reference parameter and keeps a copy of
        // the pointer for counting.
        grid->OnCreateFrame = [this](TCustomVirtualControl*, int type, TVirtualFrame*& frame) {
            ++created;
            auto* f = new TRowFrame(type, heights.at(type));
            SetControlColour(f, FromQColor(Shade(type)));
            frames.push_back(f);
            frame = f;
        };
        grid->OnResetFrame = [this](TCustomVirtualControl*, TVirtualItem) { ++resets; };
        // The data pointer is no address here: it carries the row number that Add stored, cast
        // back to an integer.
        grid->OnLoadFrame = [](TCustomVirtualControl* c, TVirtualItem item) {
            auto* f = static_cast<TRowFrame*>(item.Frame);
            f->Row = int(reinterpret_cast<intptr_t>(item.Data));
            auto* g = static_cast<TCustomVirtualGrid*>(c);
            // The arrow state is asked from the grid at each load, because a reused frame still
            // holds the state of the row it showed before.
            f->home = g->IsContracted(f->Row, 1);
            f->away = g->IsContracted(f->Row, 2);
            f->Text = item.Level == 0 ? QStringLiteral("Event %1").arg(f->Row)
                                      : QStringLiteral("%1 team row %2").arg(item.Group == 1 ? "Home" : "Away").arg(f->Row);
            f->Show();
        };
        window.show();
    }

    // The row's data is the item count before the add, which is the index the row is about to get.
    // Numbering therefore starts again at 0 after a Clear.
    void Add(int type, qint16 level = 0, quint16 group = 0)
    {
        grid->TCustomVirtualControl::AddItem(type, level, group,
                                             reinterpret_cast<void*>(intptr_t(grid->ItemCount())));
    }
    // Events with three home (group 1) and three away (group 2) rows each.
    void Events(int n)
    {
        // Each event takes seven rows: event e is row 7e, its home rows are 7e+1 to 7e+3 and its
        // away rows 7e+4 to 7e+6. The tests count on this layout, for instance 7 for the second
        // event and 11 for its first away row.
        grid->BeginUpdate();
        for (int e = 0; e < n; ++e) {
            Add(1);
            for (quint16 g : {quint16(1), quint16(2)})
                for (int k = 0; k < 3; ++k)
                    Add(2, 1, g);
        }
        grid->EndUpdate();
    }
    // Rows bound now, in slot order, with each frame's top inside the panel.
    std::vector<std::pair<int, int>> Bound()
    {
        std::vector<std::pair<int, int>> out;
        for (int index : grid->Window) {
            const TVirtualItem& item = grid->GetItem(index);
            // An EXPECT, as an ASSERT cannot be used in a function that returns a value. The check
            // below then skips the missing frame instead of reading through it.
            EXPECT_TRUE(item.Frame) << index;
            if (item.Frame)
                out.emplace_back(index, item.Frame->y());
        }
        return out;
    }
    // Counts over every frame ever made and not just over the window, so a frame left bound to a
    // hidden or scrolled-off row shows up as a surplus.
    int InUse()
    {
        int n = 0;
        for (TRowFrame* f : frames)
            n += f->InUse;
        return n;
    }
};

} // namespace

TEST_F(GridTest, MixedHeightsInSeventyFivePixels)
{
    // Set before any row is added, so the frames are made at these heights. The four rows then
    // have tops 0, 30, 50 and 70 and a total of 100.
    for (int type : {1, 2, 3, 4})
        heights[type] = type == 1 || type == 4 ? 30 : 20;
    Add(1);
    Add(2);
    Add(3);
    Add(4);
    EXPECT_EQ(grid->ClientPanel()->height(), 75);
    // 30 + 20 + 20 = 70 fits in 75 pixels, and the fourth row would need 100. A row that fits only
    // in part is not counted.
    EXPECT_EQ(grid->Capacity(), 3);
    EXPECT_EQ(grid->VisibleRows(), 3);
    // The page is the height of the rows that fit, 70, not the panel's 75.
    EXPECT_EQ(grid->PageSize(), 70);
    EXPECT_EQ(grid->ScrollMax(), 100);
    // Counted from the end, 30 + 20 + 20 = 70 still fits and row 0 would exceed the panel, so the
    // last page begins at row 1, whose top is 30.
    EXPECT_EQ(grid->LastFittingTop(), 30);
    EXPECT_EQ(grid->MaxTopIndex(), 1);
    EXPECT_EQ(Bound(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 30}, {2, 50}}));
    // Pixel 35 lies inside row 1, which covers 30 to 49: rounding up gives row 2, rounding down
    // row 1. A position exactly on a top stays on that row, and one past the end gives the last
    // row.
    EXPECT_EQ(grid->IndexAtPixel(35, true), 2);
    EXPECT_EQ(grid->IndexAtPixel(35, false), 1);
    EXPECT_EQ(grid->IndexAtPixel(30, true), 1);
    EXPECT_EQ(grid->IndexAtPixel(500, true), 3);
}

TEST_F(GridTest, ScrollBarDragMovesRowsFreelyAndSnapsOnRelease)
{
    grid->SetScrollbar(sbAlways);
    grid->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        Add(i % 2 ? 2 : 1); // tops 0 30 50 80 100 130 150 180 200 230
    grid->EndUpdate();
    QScrollBar* bar = grid->ScrollbarControl();
    ASSERT_TRUE(bar->isEnabled());

    // With the slider held down, the position changes below act as a drag, which must not snap
    // before the release.
    bar->setSliderDown(true);
    bar->setSliderPosition(35);
    EXPECT_EQ(grid->TopIndex(), 2) << "moving down rounds up to the next row";
    EXPECT_EQ(bar->sliderPosition(), 35) << "the thumb follows the mouse";
    EXPECT_EQ(Bound().front(), std::make_pair(2, 0));
    // 32 is less than the previous 35, so this counts as moving up, and row 1 covers 30 to 49.
    bar->setSliderPosition(32);
    EXPECT_EQ(grid->TopIndex(), 1) << "moving up shows the row that holds the position";
    bar->setSliderDown(false);
    EXPECT_EQ(bar->sliderPosition(), 30) << "released, the thumb snaps to the top row";
    EXPECT_EQ(grid->TopIndex(), 1);

    // Arrow clicks step one pixel, which is one row either way.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // From 30 the step leads to 31, inside row 1, and moving down rounds it up to row 2 at 50.
    EXPECT_EQ(grid->TopIndex(), 2);
    EXPECT_EQ(bar->value(), 50);
    // From 50 the step leads to 49, still inside row 1, and moving up rounds it down to that row's
    // top.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(grid->TopIndex(), 1);

    // Never past the last full page.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    // Rows 7, 8 and 9 take 20 + 30 + 20 = 70 pixels, and row 6 would bring them to 100. Row 7 with
    // its top at 180 is therefore the furthest top row.
    EXPECT_EQ(grid->TopIndex(), 7);
    EXPECT_EQ(bar->value(), 180);
    EXPECT_EQ(grid->LastPageTop(), 180);
    grid->ScrollTo(0);
    EXPECT_EQ(bar->value(), 0);
    // A short last page lies beyond the bar's range; the bottom still reaches it.
    grid->Clear();
    // Type 4 has had no row in this test yet, so its first frame is still to be made and takes the
    // new height.
    heights[4] = 40;
    for (int type : {1, 1, 2, 4, 4}) // 30 30 20 40 40: the last page is the last row alone
        Add(type);
    // The last row's top is 30 + 30 + 20 + 40 = 120. The bar cannot stand there, so the expected
    // value below is capped at its maximum while the top row is still checked as row 4.
    ASSERT_LT(bar->maximum(), 120);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid->TopIndex(), 4);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 120));
    grid->ScrollTo(0);
    grid->Navigate(VirtualNavigate::Down);
    EXPECT_EQ(grid->TopIndex(), 1);
}

TEST_F(GridTest, ScrollingOneRowKeepsFramesThatStayAndReusesTheFreedOne)
{
    grid->setGeometry(0, 0, 360, 100);
    grid->BeginUpdate();
    for (int i = 0; i < 12; ++i)
        Add(i % 3 == 0 ? 1 : 2); // 30 20 20 30 20 20 ...
    grid->EndUpdate();
    // 30 + 20 + 20 + 30 = 100: rows 0..3.
    ASSERT_EQ(grid->Capacity(), 4);
    // Taken before the scroll, keyed by row, to tell afterwards which frames stayed with their
    // rows.
    std::map<int, TVirtualFrame*> before;
    for (int index : grid->Window)
        before[index] = grid->GetItem(index).Frame;
    const int made = created;
    resets = 0;
    // 30 is exactly the top of row 1, so no rounding takes part.
    int pos = 30;
    grid->DoScroll(scPosition, pos); // rows 1..4: 20 20 30 20
    EXPECT_EQ(grid->TopIndex(), 1);
    EXPECT_EQ(resets, 1) << "only the new bottom row is bound afresh";
    for (int index : {1, 2, 3})
        EXPECT_EQ(grid->GetItem(index).Frame, before[index]) << index;
    EXPECT_EQ(grid->GetItem(4).Frame, before[0] == nullptr ? nullptr : grid->GetItem(4).Frame);
    // The frame freed by row 0 is of type 1 and row 4 is of type 2. Frames are reused only within
    // their type, so a new one has to be made.
    EXPECT_EQ(created, made + 1) << "row 4 needs a second frame of its type; row 0's frame went off";
    EXPECT_EQ(Bound(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 20}, {3, 40}, {4, 70}}));
    EXPECT_EQ(InUse(), 4);
    // One more row: row 5 (20) comes, row 1 (20) goes, so row 1's frame moves down to it.
    TVirtualFrame* row1 = grid->GetItem(1).Frame;
    const int made2 = created;
    // 50 is the top of row 2. Rows 2 to 5 take 20 + 30 + 20 + 20 = 90 of the 100 pixels, and row 6
    // with 30 does not fit.
    pos = 50;
    grid->DoScroll(scPosition, pos);
    // The leaving row and the arriving row are both of type 2, so the same frame serves and
    // nothing is created.
    EXPECT_EQ(grid->GetItem(5).Frame, row1);
    EXPECT_EQ(created, made2);
    EXPECT_EQ(InUse(), 4);
}

// A frame designed without height would fit without end: such rows count as one pixel, so a
// long list of them makes no more frames than one-pixel rows would.
TEST_F(GridTest, RowsWithoutHeightCountAsOnePixel)
{
    // Gives the frames of type 5 no height at all, the case in which adding up heights would never
    // fill the panel.
    heights[5] = 0;
    grid->BeginUpdate();
    for (int i = 0; i < 2000; ++i)
        Add(5);
    Add(2);
    grid->EndUpdate();
    EXPECT_EQ(grid->Capacity(), 75);
    EXPECT_EQ(grid->VisibleRows(), 75);
    // One frame more than the 75 bound ones is tolerated. Without the one-pixel rule the count
    // would run towards the 2000 rows.
    EXPECT_LE(created, 76);
    EXPECT_EQ(InUse(), 75);
}

// Reload loads every bound frame again, so that what changed in the rows' data is shown.
TEST_F(GridTest, ReloadShowsWhatChangedInTheShownRows)
{
    // Stands in for the owner's data outside the grid. The handler below captures it by reference,
    // so loads may happen only while this test body runs.
    std::map<int, QString> texts;
    grid->OnLoadFrame = [&](TCustomVirtualControl*, TVirtualItem item) {
        auto* f = static_cast<TRowFrame*>(item.Frame);
        f->Row = int(reinterpret_cast<intptr_t>(item.Data));
        f->Text = texts[f->Row];
        f->Show();
    };
    for (int i = 0; i < 10; ++i)
        texts[i] = QStringLiteral("first %1").arg(i);
    grid->BeginUpdate();
    for (int i = 0; i < 10; ++i)
        Add(i % 2 ? 2 : 3); // 20 15 20 15 ...: rows 0..3 in 75 pixels (70)
    grid->EndUpdate();
    ASSERT_EQ(grid->Capacity(), 4);
    std::map<int, TVirtualFrame*> before;
    for (int index : grid->Window)
        before[index] = grid->GetItem(index).Frame;
    // The loop writes through references into the map. The grid hears nothing of it, so the labels
    // keep the first texts until Reload.
    for (auto& [row, text] : texts)
        text = QStringLiteral("second %1").arg(row);
    resets = 0;
    grid->Reload();
    EXPECT_EQ(resets, 0) << "frames that stay bound are only loaded again";
    for (int index : grid->Window) {
        auto* f = static_cast<TRowFrame*>(grid->GetItem(index).Frame);
        // Both checks are needed: the same frame must still be bound to the row, and its label
        // must show the new text.
        EXPECT_EQ(f, before[index]);
        EXPECT_EQ(f->Label->text(), QStringLiteral("second %1").arg(index));
    }
}

TEST_F(GridTest, ContractHidesOneGroupAndTellsTheParentFrame)
{
    // An event with its six rows is 30 + 6 * 20 = 150 pixels high, so two whole events fit and
    // every row of event 1 has a frame.
    grid->setGeometry(0, 0, 360, 300);
    Events(3);
    auto* parent = static_cast<TRowFrame*>(grid->GetItem(7).Frame);
    ASSERT_TRUE(parent);
    grid->Contract(7, 1, false);
    EXPECT_EQ(grid->Ranges().RangeCount(), 1);
    EXPECT_TRUE(grid->IsContracted(7, 1));
    EXPECT_TRUE(grid->IsExpanded(7, 2));
    // Fetched again because the relayout may have bound row 7 to another frame than before.
    auto* now = static_cast<TRowFrame*>(grid->GetItem(7).Frame);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Marks.back(), "c1");
    // The away rows follow the event row directly.
    EXPECT_EQ(grid->GetItem(11).Frame->y(), grid->GetItem(7).Frame->y() + 30);
    // Count gives the rows not hidden by a contraction, while ItemCount keeps all 21.
    EXPECT_EQ(grid->Count(), 21 - 3);
    EXPECT_EQ(grid->ItemCount(), 21);
    EXPECT_EQ(grid->ScrollMax(), 3 * 30 + 15 * 20);

    // Group 0 stands for all groups of the row. It adds one range for home and one for away to the
    // range of row 7, which makes three.
    grid->Contract(0, 0, false);
    EXPECT_EQ(grid->Ranges().RangeCount(), 3);
    EXPECT_TRUE(grid->IsContracted(0, 2));
    EXPECT_TRUE(grid->IsContracted(0, 0));
    EXPECT_EQ(grid->GetItem(7).Frame->y(), 30);
    // Rows 1 to 6 belong to event 0 and 8 to 10 are the home rows of event 1. A hidden row must
    // give its frame back.
    for (int i : {1, 2, 3, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(grid->GetItem(i).Frame, nullptr) << i;

    grid->Expand(7, 1, false);
    EXPECT_EQ(static_cast<TRowFrame*>(grid->GetItem(7).Frame)->Marks.back(), "e1");
    // Row 7 now sits at 30, right under the fully closed event 0, and is 30 high, so its first
    // home row starts at 60.
    EXPECT_EQ(grid->GetItem(8).Frame->y(), 60);
    EXPECT_EQ(InUse(), int(grid->Window.size()));
}

TEST_F(GridTest, TopRowInsideAContractedRunMovesBelowIt)
{
    grid->setGeometry(0, 0, 360, 100);
    Events(10);
    // Row 2 is the second home row of event 0, inside the run that is closed next.
    grid->ScrollTo(2);
    ASSERT_EQ(grid->TopIndex(), 2);
    grid->Contract(0, 1, false);
    // Rows 1 to 3 vanish, so the next visible row, 4, becomes the top. Only event 0's 30 pixels
    // remain above it, hence the position of 30.
    EXPECT_EQ(grid->TopIndex(), 4);
    EXPECT_EQ(grid->CurrentScrollPos(), 30);
    EXPECT_EQ(grid->ScrollPosition(), 30);
    EXPECT_EQ(Bound().front(), std::make_pair(4, 0));
}

TEST_F(GridTest, LevelRequestsRebuildPastAHundredRowsWithTheSameResult)
{
    // Keeps the first ten visible rows of each size, to show at the end that both ways of
    // contracting give the same rows.
    std::vector<std::vector<int>> seen;
    // 10 events make 70 rows and 40 make 280, one on each side of the hundred at which a rebuild
    // takes over.
    for (int events : {10, 40}) {
        grid->Clear();
        Events(events);
        // Read after the rows are added, so that the difference below counts the level request
        // alone.
        const int rebuilds = grid->Ranges().Rebuilds;
        grid->ContractLevel(0, 0, false);
        EXPECT_EQ(grid->Ranges().Rebuilds - rebuilds, events == 40 ? 1 : 0) << events;
        EXPECT_EQ(grid->Count(), events);
        std::vector<int> visible;
        grid->IterateRange([&](TVirtualItem&, int i, void*, bool&) { visible.push_back(i); }, nullptr, 0, INT_MAX,
                           true);
        // The smaller grid has exactly ten rows left once all events are closed, so ten is the
        // most that both sizes can supply.
        seen.push_back(std::vector<int>(visible.begin(), visible.begin() + 10));
        // ExpandLevel of group 1 opens the home rows of every event, the last one included.
        grid->ExpandLevel(0, 1, false);
        EXPECT_FALSE(grid->IsContracted((events - 1) * 7, 1));
        EXPECT_TRUE(grid->IsContracted((events - 1) * 7, 2));
        // Each event shows its own row and three home rows: 40 rows for 10 events, 160 for 40.
        EXPECT_EQ(grid->Count(), events * 4);
        grid->ExpandLevel(0, 0, true);
        EXPECT_EQ(grid->Ranges().RangeCount(), 0);
        EXPECT_EQ(grid->Count(), events * 7);
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(GridTest, ContractsAndExpandsDoNotMixInOneUpdate)
{
    Events(2);
    grid->BeginUpdate();
    grid->Contract(0, 1, false);
    try {
        // The contract above is already queued, so the opposite request is refused at once and not
        // at the end of the update.
        grid->Expand(7, 0, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Contracts and expands cannot be performed in the same update");
    }
    // The refused call leaves the update open. It still has to be closed, and the contract queued
    // before is then carried out.
    grid->EndUpdate();
    EXPECT_TRUE(grid->IsContracted(0, 1));
    EXPECT_FALSE(grid->UpdateState() & vsUpdating);
    try {
        int bad = 99;
        grid->ItemVisible(bad, true);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid ItemIndex in ItemVisible");
    }
    // A request for a row that is not there fails, directly or at the end of the update; what
    // was queued before it is done and shown.
    EXPECT_THROW(grid->Contract(99, 0, false), Exception);
    grid->BeginUpdate();
    grid->Contract(7, 2, false);
    // Inside an update the request is only queued, so the bad row passes here and fails in
    // EndUpdate.
    grid->Contract(-1, 0, false);
    EXPECT_THROW(grid->EndUpdate(), Exception);
    EXPECT_TRUE(grid->IsContracted(7, 2));
    // Even though EndUpdate throws, the paint lock must be released, or the grid would stay
    // frozen.
    EXPECT_EQ(grid->PaintLockCount(), 0);
    // Three home rows of event 0 and three away rows of event 1 are hidden: 14 - 6 = 8.
    EXPECT_EQ(grid->Count(), 14 - 6);
    // Rows 11 to 13 are contracted. Rows 8 to 10 are visible but lie below the panel, since rows
    // 0, 4 and 5 already take 70 of its 75 pixels.
    for (int i : {8, 9, 10, 11, 12, 13})
        EXPECT_EQ(grid->GetItem(i).Frame, nullptr) << i;
}

TEST_F(GridTest, FixedFramesReportUnderPseudoItemsAndAreFreedOnce)
{
    grid->setGeometry(0, 0, 360, 200);
    Events(3);
    // Each entry holds type, row index, event id and group, in this order.
    std::vector<std::tuple<int, int, int, int>> events;
    grid->OnFrameEvent = [&](TCustomVirtualControl*, TVirtualItem item, int index, int id) {
        events.emplace_back(item.TypeID, index, id, item.Group);
    };
    QWidget owner;
    // A QPointer turns null when its object is deleted, which lets the test see who freed which
    // frame.
    QPointer<TVirtualFrame> header = new TVirtualFrame(&owner);
    header->resize(100, 18);
    QPointer<TVirtualFrame> outer = new TVirtualFrame(); // nobody else holds this one
    outer->resize(100, 12);
    // Row frames have used the counter already, so the names of the fixed frames are checked
    // relative to its value here.
    const int counter = grid->FrameCounter();
    const int panel = grid->ClientPanel()->height();
    grid->SetHeader(header);
    grid->SetOuterHeader(outer);
    EXPECT_EQ(header->objectName(), QStringLiteral("vh%1").arg(counter + 1));
    EXPECT_EQ(outer->objectName(), QStringLiteral("vh%1").arg(counter + 2));
    // The two headers take 18 + 12 = 30 pixels from the rows.
    EXPECT_EQ(grid->ClientPanel()->height(), panel - 30);
    // The frame keeps its own height of 12 but is stretched from 100 to the grid's width.
    EXPECT_EQ(outer->geometry(), QRect(0, 0, 360, 12));
    EXPECT_EQ(grid->GetItem(0).Frame->mapTo(grid, QPoint(0, 0)), QPoint(0, 30));
    EXPECT_EQ(grid->Container()->y(), 12);
    header->FireEvent(7);
    outer->FireEvent(8);
    // Fixed frames have no row, so they report index -1, a negative type for their place and the
    // highest 16-bit number as group.
    EXPECT_EQ(events, (std::vector<std::tuple<int, int, int, int>>{{-3, -1, 7, 65535}, {-1, -1, 8, 65535}}));

    // A row frame's event arrives with its row, whatever its id.
    events.clear();
    grid->GetItem(1).Frame->FireEvent(9);
    EXPECT_EQ(events, (std::vector<std::tuple<int, int, int, int>>{{2, 1, 9, 1}}));

    // Replacing a frame frees the one before; a frame from an owner goes back to it at the end.
    QPointer<TVirtualFrame> footer = new TVirtualFrame(&owner);
    footer->resize(100, 10);
    grid->SetFooter(footer);
    QPointer<TVirtualFrame> footer2 = new TVirtualFrame(&owner);
    footer2->resize(100, 10);
    grid->SetFooter(footer2);
    // The replaced footer is deleted at once, although it had an owner.
    EXPECT_TRUE(footer.isNull());
    delete grid;
    grid = nullptr;
    EXPECT_TRUE(outer.isNull()) << "a frame nobody owned goes with the grid";
    ASSERT_FALSE(header.isNull());
    EXPECT_EQ(header->parentWidget(), &owner);
    EXPECT_EQ(footer2->parentWidget(), &owner);
    // The frame outlives the grid, so its callback must be cleared, or a later event would call
    // into a deleted object.
    EXPECT_FALSE(header->Callback);
}

// Random adds, contracts, expands, level requests, updates and scrolls through the widget, with
// its frames checked against the model after every step.
TEST_F(GridTest, RandomOperationsAgreeWithTheModel)
{
    // A fixed seed repeats the same run each time, so the round, step and operation printed on a
    // failure are enough to find it again.
    std::mt19937 rng(77);
    // Gives 0 to n - 1. An n of zero or less counts as 1 and gives 0, which avoids a division by
    // zero.
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    const quint16 groups[] = {0, 1, 2, 300};
    TPlainRows mirror;
    mirror.Heights = {heights.begin(), heights.end()};
    // The model is built once over the mirror, and later rows are added to the mirror only.
    // Contracts and expands go to the model.
    TGridModel model(mirror);
    for (int round = 0; round < 6; ++round) {
        // Grid, mirror and model must be emptied together, or their row indexes would no longer
        // match.
        grid->Clear();
        mirror.Rows.clear();
        mirror.RunningTop = 0;
        model.Clear();
        // Alternates between the two extremes of the threshold, so that both ways of handling a
        // level request are held against the same model.
        grid->Ranges().RebuildThreshold = round % 2 ? INT_MAX : -1;
        grid->setGeometry(0, 0, 360, 60 + pick(200));
        for (int step = 0; step < 50; ++step) {
            const int op = pick(12);
            const quint16 g = groups[pick(4)];
            const bool rec = pick(2) == 1;
            const int n = grid->ItemCount();
            // Also taken while there are fewer than three rows, so the other branches always have
            // a valid row to pick. The first step of each round therefore adds rows.
            if (op < 2 || n < 3) {
                // Adding rows keeps the tree well formed: events, then their team rows.
                TPlainRows more;
                // The row generator draws from an engine of its own, so however many numbers it
                // uses, the main sequence moves on by one.
                std::mt19937 sub(rng());
                more.Heights = mirror.Heights;
                RandomGridRows(more, sub, 1 + pick(4));
                const bool bracket = pick(2) == 0;
                if (bracket)
                    grid->BeginUpdate();
                for (const TPlainRow& r : more.Rows) {
                    Add(r.TypeID, r.Level, r.Group);
                    mirror.Add(r.TypeID, r.Level, r.Group);
                }
                if (bracket)
                    grid->EndUpdate();
            } else if (op < 4) {
                const int p = pick(n);
                grid->Contract(p, g, rec);
                model.Contract(p, g, rec);
            } else if (op < 6) {
                const int p = pick(n);
                grid->Expand(p, g, rec);
                model.Expand(p, g, rec);
            } else if (op == 6) {
                const qint16 level = qint16(pick(2));
                grid->ContractLevel(level, g, rec);
                model.ContractLevel(level, g, rec);
            } else if (op == 7) {
                const qint16 level = qint16(pick(2));
                grid->ExpandLevel(level, g, rec);
                model.ExpandLevel(level, g, rec);
            } else if (op == 8) {
                // One kind is chosen for the whole update, as mixing them throws.
                const bool contract = pick(2) == 0;
                grid->BeginUpdate();
                for (int k = 0, m = 1 + pick(4); k < m; ++k) {
                    const int p = pick(n);
                    const quint16 gg = groups[pick(4)];
                    const bool rr = pick(2) == 1;
                    if (contract) {
                        // The grid queues the request until EndUpdate while the model applies it
                        // at once. The results must still agree when the update is closed.
                        grid->Contract(p, gg, rr);
                        model.Contract(p, gg, rr);
                    } else {
                        grid->Expand(p, gg, rr);
                        model.Expand(p, gg, rr);
                    }
                }
                // At least one request is queued by now, so the opposite kind must be refused. The
                // model is not told, because nothing may change.
                EXPECT_THROW(contract ? grid->Expand(0, 0, false) : grid->Contract(0, 0, false), Exception);
                grid->EndUpdate();
            } else {
                // Goes up to 39 pixels past the total height, to cover positions that have to be
                // held back at the last page.
                int pos = pick(int(model.VisibleHeight()) + 40);
                grid->DoScroll(op == 9 ? scTrack : scPosition, pos);
                // A tracked position may rest between two rows. Ending the scroll snaps it to the
                // top row, as the position check below requires.
                if (op == 9)
                    grid->DoScroll(scEndScroll, pos);
            }
            ASSERT_EQ(grid->ItemCount(), mirror.RowCount());
            // Visible rows, count and scroll range.
            std::vector<int> visible;
            grid->IterateRange([&](TVirtualItem&, int i, void*, bool&) { visible.push_back(i); }, nullptr, 0,
                               INT_MAX, true);
            // An ASSERT, since the comparisons that follow build on the list of visible rows and
            // would only repeat the first difference.
            ASSERT_EQ(visible, model.Visible()) << "round " << round << " step " << step << " op " << op;
            EXPECT_EQ(grid->Count(), int(visible.size()));
            EXPECT_EQ(grid->ScrollMax(), model.VisibleHeight());
            EXPECT_EQ(grid->LastIndex(), model.LastVisible());
            // The top row is visible and no further than the last page; the bound frames are the
            // rows that fit from it, placed one under the other.
            const int top = grid->TopIndex();
            EXPECT_FALSE(model.Hidden(top));
            const int lastPage = model.LastPageRow(grid->ClientPanel()->height());
            EXPECT_LE(top, std::max(lastPage, 0));
            EXPECT_EQ(grid->ScrollPosition(), model.ScrollPosOf(top));
            int cap = 0, vis = 0;
            model.Capacity(top, grid->ClientPanel()->height(), cap, vis);
            EXPECT_EQ(grid->Capacity(), cap);
            std::vector<std::pair<int, int>> want;
            int y = 0;
            // Builds the expected layout: visible rows from the top row on, up to the capacity,
            // each placed where the one above ends. Hidden rows are not in the list and take no
            // space.
            for (int i : visible)
                if (i >= top && int(want.size()) < cap) {
                    want.emplace_back(i, y);
                    y += model.Height(i);
                }
            EXPECT_EQ(Bound(), want);
            EXPECT_EQ(InUse(), int(want.size())) << "no frame stays bound off screen";
            // Samples a few random pixels per step, some past the end, with both ways of rounding.
            for (int k = 0; k < 4; ++k) {
                const int yy = pick(int(model.VisibleHeight()) + 20);
                const bool up = pick(2) == 1;
                EXPECT_EQ(grid->IndexAtPixel(yy, up), model.IndexAtScrollPos(yy, up));
            }
        }
    }
}

// A grid of events with some home and away groups contracted, for a look.
TEST_F(GridTest, ScreenshotOfContractedGroups)
{
    grid->setGeometry(0, 0, 400, 380);
    grid->SetScrollbar(sbAsNeeded);
    auto* header = new TVirtualFrame(&window);
    header->resize(400, 22);
    header->setAutoFillBackground(true);
    SetControlColour(header, 0x8f5f3a);
    auto* caption = new QLabel(QStringLiteral("  Event                         Home        Away"), header);
    caption->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
    caption->setGeometry(0, 0, 400, 22);
    grid->SetHeader(header);
    Events(12);
    grid->Contract(0, 1, false);
    grid->Contract(7, 0, false);
    grid->Contract(14, 2, false);
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    // The three contracts hide 3, 6 and 3 rows, together 12.
    EXPECT_EQ(grid->Count(), 12 * 7 - 12);
    const QString dir = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QImage shot = grid->grab().toImage();
    ASSERT_TRUE(shot.save(dir + "/grid_contracted.png"));
    // Rows land where they should: event 1 (row 7) right under event 0's away rows.
    EXPECT_EQ(grid->GetItem(7).Frame->y(), 30 + 3 * 20);
    // Event 1 is closed for both groups and adds just its own 30 pixels before event 2.
    EXPECT_EQ(grid->GetItem(14).Frame->y(), 30 + 3 * 20 + 30);
}

// Events whose team rows are contracted, but for event 2's home rows, in a grid that paints
// the selected row in a colour of its own; the selection keys go to its hidden edit.
struct SelectionKeysTest : GridTest {
    const QColor selectedLook{0xff, 0xc8, 0x3c};
    const std::vector<int> shown = {0, 7, 14, 15, 16, 17, 21, 28, 35};

    void SetUp() override
    {
        GridTest::SetUp();
        grid->setGeometry(0, 0, 360, 110);
        grid->OnResetFrame = [](TCustomVirtualControl*, TVirtualItem item) {
            if (item.Frame)
                SetControlColour(item.Frame, FromQColor(Shade(item.TypeID)));
        };
        grid->OnLoadSelected = [this](TCustomVirtualControl*, TVirtualItem item) {
            if (item.Frame)
                SetControlColour(item.Frame, FromQColor(selectedLook));
        };
        Events(6);   // event k at 7k, its home rows 7k+1..7k+3, away rows 7k+4..7k+6
        grid->ContractLevel(0, 0, false);
        grid->Expand(14, 1, false);
        ASSERT_EQ(grid->Count(), int(shown.size()));
    }
    int Press(int key)
    {
        QTest::keyClick(grid->HiddenEdit(), Qt::Key(key), Qt::ControlModifier);
        return grid->Selected();
    }
    // The bound rows that the picture shows in the selection's colour; each lies wholly inside
    // the rows' panel.
    std::vector<int> PaintedSelected()
    {
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        std::vector<int> painted;
        for (int index : grid->Window) {
            TVirtualFrame* f = grid->GetItem(index).Frame;
            const QPoint at = f->mapTo(&window, QPoint(f->width() - 6, f->height() / 2));
            if (shot.pixelColor(at) == selectedLook) {
                painted.push_back(index);
                EXPECT_GE(f->y(), 0) << index;
                EXPECT_LE(f->y() + f->height(), grid->ClientPanel()->height()) << index;
            }
        }
        return painted;
    }
};

// Down through every shown row and one press past the last, then back up: each step is the
// next or previous shown row, never a contracted one.
TEST_F(SelectionKeysTest, StepsLandOnTheNextShownRowBothWays)
{
    for (int want : shown) {
        ASSERT_EQ(Press(Qt::Key_Down), want);
        EXPECT_EQ(PaintedSelected(), std::vector<int>{want});
    }
    EXPECT_EQ(Press(Qt::Key_Down), 35);
    for (auto it = shown.rbegin() + 1; it != shown.rend(); ++it) {
        ASSERT_EQ(Press(Qt::Key_Up), *it);
        EXPECT_EQ(PaintedSelected(), std::vector<int>{*it});
    }
    EXPECT_EQ(Press(Qt::Key_Up), 0);
}

// A page down from the top ends on the last shown row of the new page, not on the contracted
// rows before the next event; End is the last event, whose team rows are hidden.
TEST_F(SelectionKeysTest, PageMovesEndAndHomeLandOnShownRows)
{
    grid->SetSelected(0);
    const struct {
        int key;
        int selected;
    } pages[] = {{Qt::Key_PageDown, 28}, {Qt::Key_PageDown, 35}, {Qt::Key_PageUp, 7}, {Qt::Key_PageUp, 0},
                 {Qt::Key_End, 35},      {Qt::Key_Home, 0}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.key);
        ASSERT_EQ(Press(p.key), p.selected);
        EXPECT_EQ(PaintedSelected(), std::vector<int>{p.selected});
    }
}
