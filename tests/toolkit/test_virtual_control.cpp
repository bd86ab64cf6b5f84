/*
 * Drives the virtual list control with real widgets: a fixture shows a 95-pixel control, fills it
 * with numbered rows, and reads back which pooled frames are bound, where they lie and what they
 * show. The row number travels as the item's data pointer; the load handler copies it into the
 * frame, and the fixture collects it again from the frames on the client panel. A test can so
 * compare the layout with an expected range of rows after adding, scrolling, resizing or clearing.
 * Tests about row ownership, tab order and plain arithmetic stand outside the fixture. Handlers
 * often count into a test's locals, so whether they are set before or after the fill decides what
 * they count.
 */
#include "uqzControl.h"

#include "uqzGlobals.h"
#include "uqzWidgets.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A row frame of a chosen height that shows which row it holds.
class TTestRow : public TVirtualFrame {
public:
    // The label covers x 2 to 201 over the full height, so on a wider frame a pixel further right,
    // such as x 250, shows the plain row colour without text. Tests that grab pixels depend on
    // that.
    explicit TTestRow(int height)
    {
        resize(DesignWidth, height);
        Label = new QLabel(this);
        Label->setGeometry(2, 0, 200, height);
    }
    QLabel* Label;
    // Stays -1 until the load handler first runs for the frame. Nothing here sets it back when the
    // frame is unbound, so a parked frame still carries its last row number and must be told apart
    // by InUse.
    int Row = -1;
};

// Exposes the protected steps that the tests drive directly.
class TTestControl : public TCustomVirtualControl {
public:
    using TCustomVirtualControl::DoScroll;
    using TCustomVirtualControl::TCustomVirtualControl;
    // Rows in [HiddenFirst, HiddenLast] count as hidden, the way the grid hides them.
    int HiddenFirst = -1, HiddenLast = -2;
    // For a hidden index it moves Index to the far edge of the hidden run in the walking
    // direction, so that the caller's next step leaves the run: with 3 to 5 hidden, index 3
    // becomes 5 going forward, and index 5 becomes 3 going back. With the defaults -1 and -2 no
    // integer falls inside the range, so nothing is hidden.
    bool ItemVisible(int& Index, bool Forward) override
    {
        if (Index < HiddenFirst || Index > HiddenLast)
            return true;
        Index = Forward ? HiddenLast : HiddenFirst;
        return false;
    }
};

// Gives neighbouring rows clearly different colours; row 5 is (265 % 256, 485 % 256, 200) = (9,
// 229, 200). Blue is fixed at 200, so a row colour can't be mistaken for the black background of
// the print test.
QColor RowColour(int row)
{
    return QColor((row * 53) % 256, (row * 97) % 256, 200);
}

// A control 95 pixels high for rows 19 high (five rows), shown, without borders.
struct VirtualControlTest : ::testing::Test {
    // Parent of the control and so its owner: the control is deleted with the window, after the
    // test body and its locals are gone.
    QWidget window;
    TTestControl* vc = nullptr;
    int created = 0;
    // Read when a frame is created, not when the fixture is set up, so a test may still change it
    // before it adds the first item.
    int rowHeight = 19;
    std::vector<QString> log;

    void SetUp() override
    {
        window.resize(400, 300);
        vc = new TTestControl(&window);
        vc->SetBorderOuter(TFrameStyleEx::fsNone);
        vc->setGeometry(0, 0, 300, 95);
        // Counts the frames made, which is how the tests see whether the pool was reused or had to
        // grow.
        vc->OnCreateFrame = [this](TCustomVirtualControl*, TVirtualFrame*& frame) {
            ++created;
            frame = new TTestRow(rowHeight);
        };
        // The cast relies on the factory above making nothing but TTestRow. A test that replaces
        // this handler also stops Row from being updated, and ShownRows would then report stale
        // numbers.
        vc->OnLoadFrame = [this](TCustomVirtualControl*, TVirtualItem item) {
            auto* row = static_cast<TTestRow*>(item.Frame);
            row->Row = int(reinterpret_cast<intptr_t>(item.Data));
            row->Label->setText(QStringLiteral("Row %1").arg(row->Row));
            SetControlColour(row, FromQColor(RowColour(row->Row)));
        };
        // The control has to be really shown: the tests check frame visibility and the paint lock,
        // and both depend on it.
        window.show();
        QCoreApplication::processEvents();
    }

    // Each item's data is its number in this call, so row 0 has a null data pointer and a second
    // Fill without Clear starts again at 0. With inUpdate the rows are laid out at the closing
    // EndUpdate; without it each Add takes effect by itself.
    void Fill(int n, bool inUpdate = true)
    {
        if (inUpdate)
            vc->BeginUpdate();
        for (int i = 0; i < n; ++i)
            vc->Add(reinterpret_cast<void*>(intptr_t(i)));
        if (inUpdate)
            vc->EndUpdate();
    }

    // Returns bound and parked frames alike, in the order in which the control walks them. Two
    // snapshots compare by pointer, so equal vectors mean that the very same frames are still
    // there.
    std::vector<TVirtualFrame*> Pool()
    {
        std::vector<TVirtualFrame*> frames;
        vc->IterateFrames([&](TVirtualFrame* f, void*, bool&) { frames.push_back(f); }, nullptr);
        return frames;
    }

    // The row each bound frame shows, from the top of the client panel down.
    std::vector<int> ShownRows()
    {
        std::vector<std::pair<int, int>> at;
        // Parked frames are left out by both tests: they are not in use and they sit in the frame
        // holder. Sorting by y then gives screen order, whatever the order of the pool.
        for (TVirtualFrame* f : Pool())
            if (f->InUse && f->parentWidget() == vc->ClientPanel())
                at.push_back({f->y(), static_cast<TTestRow*>(f)->Row});
        std::sort(at.begin(), at.end());
        std::vector<int> rows;
        for (auto& [y, r] : at)
            rows.push_back(r);
        return rows;
    }
};

std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// ---- pool ----

TEST_F(VirtualControlTest, FirstItemOfANewTypeMakesOneParkedFrame)
{
    // The bracket keeps layout out of the picture, so the frames counted are those made just by
    // meeting a new type, whose row height comes from its frame.
    vc->BeginUpdate();
    vc->AddItem(3, 0, 0, nullptr);
    ASSERT_EQ(created, 1);
    ASSERT_EQ(vc->TypeCount(), 1);
    EXPECT_EQ(vc->FrameData(0).Height, 19);
    TVirtualFrame* f = vc->FrameData(0).Frames.at(0);
    EXPECT_EQ(f->objectName(), "vf1");
    EXPECT_FALSE(f->InUse);
    // Out of the visible set, a frame waits hidden inside the control, never as a window.
    EXPECT_FALSE(f->isWindow());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->parentWidget(), vc->FrameHolder());
    vc->AddItem(3, 0, 0, nullptr);
    vc->AddItem(7, 0, 0, nullptr);
    // The second item of type 3 reuses what the first one made; only type 7 brings a new frame.
    // Names count frames over the whole control, not within a type, hence vf2 for the first frame
    // of type 7.
    EXPECT_EQ(created, 2);
    EXPECT_EQ(vc->FrameData(1).Frames.at(0)->objectName(), "vf2");
    EXPECT_EQ(vc->GetItem(2).Top, 38);
    vc->EndUpdate();
}

TEST_F(VirtualControlTest, ThousandItemsInOneUpdateMakeNoMoreFramesThanFit)
{
    Fill(1000);
    // 95 / 19 = 5 rows fit, so five frames serve a thousand items. The last top row that still
    // fills the page is 1000 - 5 = 995.
    EXPECT_EQ(created, 5);
    EXPECT_EQ(vc->Capacity(), 5);
    EXPECT_EQ(vc->MaxTopIndex(), 995);
    EXPECT_EQ(ShownRows(), Range(0, 4));
    for (TVirtualFrame* f : Pool()) {
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->width(), 300);
    }
}

// Rows of a frame designed without height count as one pixel: 95 of them fit, not all.
TEST_F(VirtualControlTest, RowsWithoutHeightCountAsOnePixel)
{
    // Must come before the fill, since the factory reads it. Were the height taken as 0, no number
    // of rows would fill the 95 pixels and the control would make a frame for each of the 2000
    // items.
    rowHeight = 0;
    Fill(2000);
    EXPECT_EQ(vc->Capacity(), 95);
    EXPECT_LE(created, 96);
    EXPECT_EQ(ShownRows().size(), 95u);
}

TEST_F(VirtualControlTest, FewItemsCapTheCapacity)
{
    Fill(3);
    EXPECT_EQ(vc->Capacity(), 3);
    EXPECT_EQ(vc->VisibleRows(), 3);
    EXPECT_EQ(vc->MaxTopIndex(), 0);
    EXPECT_EQ(vc->VisibleCount(), 3);
}

TEST_F(VirtualControlTest, AddingOutsideAnUpdateBindsOnlyRowsOnScreen)
{
    int loads = 0;
    // The fixture's handler is kept and called from the counting one, so the frames still get
    // their row numbers and colours.
    auto load = vc->OnLoadFrame;
    vc->OnLoadFrame = [&](TCustomVirtualControl* s, TVirtualItem item) {
        ++loads;
        load(s, item);
    };
    Fill(5, false);
    const int onScreen = loads;
    // The first of these has its top at 5 * 19 = 95, exactly the client height, so even it lies
    // just outside. The unchanged load count shows that it was not bound.
    Fill(20, false);  // none of these lands on screen
    EXPECT_EQ(loads, onScreen);
    EXPECT_EQ(created, 5);
    EXPECT_EQ(vc->ItemCount(), 25);
}

TEST_F(VirtualControlTest, ClearAndRefillReusesThePool)
{
    Fill(50);
    vc->SetSelected(2);
    // Taken before Clear, so that the comparison after the refill can show that the same frames
    // came back in the same order.
    const auto before = Pool();
    vc->Clear();
    EXPECT_EQ(vc->ItemCount(), 0);
    EXPECT_EQ(vc->Selected(), -1);
    EXPECT_EQ(vc->TopIndex(), 0);
    EXPECT_EQ(vc->FrameData(0).ItemCount, 0);
    for (TVirtualFrame* f : before) {
        EXPECT_FALSE(f->InUse);
        EXPECT_FALSE(f->isWindow());
        EXPECT_FALSE(f->isVisible());
    }
    Fill(50);
    EXPECT_EQ(created, 5);
    EXPECT_EQ(Pool(), before);
    EXPECT_EQ(vc->GetItem(0).Top, 0);
    EXPECT_EQ(ShownRows(), Range(0, 4));
}

// ---- tab order ----

// The control takes its place in the Tab order beside other controls, as the member goes
// through them with Tab; a tab stop off leaves its place but lets Tab pass it by.
TEST(VirtualTabOrder, TheControlTakesItsPlaceAmongTheControlsBesideIt)
{
    // An edit before the panel that holds the three.
    QWidget window;
    window.resize(300, 260);
    auto* before = new QLineEdit(&window);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 40, 300, 220);
    auto* a = new QLineEdit(panel);
    auto* list = new TVirtualControl(panel);
    auto* b = new QLineEdit(panel);
    list->setGeometry(0, 40, 200, 100);
    b->move(0, 150);
    list->SetTabStop(true);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget() gives null while no window of the application is active, so the
    // key steps below would have nowhere to send Tab without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(TabOrder(a), 0);
    EXPECT_EQ(list->TabOrder(), 1);
    EXPECT_EQ(TabOrder(b), 2);

    // Moving the list to the front pushes a from 0 to 1 and leaves b at 2: the places stay
    // consecutive and count only the children of the same parent, so the edit outside the panel
    // has no part in them.
    list->SetTabOrder(0);
    EXPECT_EQ(list->TabOrder(), 0);
    EXPECT_EQ(TabOrder(a), 1);
    EXPECT_EQ(TabOrder(b), 2);
    // Tab goes before, the list, a, b, and round again.
    before->setFocus();
    for (QWidget* next : {static_cast<QWidget*>(list->HiddenEdit()), static_cast<QWidget*>(a),
                          static_cast<QWidget*>(b), static_cast<QWidget*>(before)}) {
        // The key goes to whatever holds the focus now, so each round starts where the last one
        // ended and a wrong step shows up at once. The list takes the focus through its hidden
        // edit, not by itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    list->SetTabOrder(7);   // past the end: the last place
    EXPECT_EQ(list->TabOrder(), 2);
    EXPECT_EQ(TabOrder(a), 0);
    b->setFocus();
    // The order is now a, b, list, so Tab from b must reach the list.
    QTest::keyClick(b, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), list->HiddenEdit());
    list->SetTabStop(false);
    EXPECT_EQ(list->TabOrder(), 2);
    b->setFocus();
    // The same Tab as above, but with the stop off it passes the list and wraps round to the edit
    // before the panel, while the list still reports place 2.
    QTest::keyClick(b, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), before);
}

// ---- destruction ----

namespace {
// Row data that counts how many of it are alive.
struct TCountedRow {
    // Shared by the tests that use it, so each of them sets it to 0 first; otherwise rows leaked
    // by one test would fail the next.
    static inline int live = 0;
    TCountedRow() { ++live; }
    ~TCountedRow() { --live; }
};

// A control that owns its rows' data and frees it in its own release step, as the group bar
// does.
class TOwningControl : public TCustomVirtualControl {
public:
    using TCustomVirtualControl::TCustomVirtualControl;
    int released = 0;

protected:
    // An override like this runs only while the object still is a TOwningControl. Once its
    // destructor has finished, a virtual call from a base destructor reaches the base version, and
    // the rows would leak.
    void DoReleaseData(TVirtualItem& Item) override
    {
        delete static_cast<TCountedRow*>(Item.Data);
        Item.Data = nullptr;
        ++released;
    }
};

// An owner whose destructor body marks it as no longer whole.
class TOwner : public QWidget {
public:
    // Holds a reference to the caller's flag, which therefore must outlive the owner. The flag
    // turns false in the destructor body, before the QWidget base deletes the children, so a child
    // that goes in the ordinary way already finds it false.
    TOwner(QWidget* parent, bool& whole) : QWidget(parent), whole_(whole) { whole_ = true; }
    ~TOwner() override { whole_ = false; }

private:
    bool& whole_;
};

// Works on any control of the family and replaces its frame factory. The rows belong to whoever
// handles the release: the class's own override or the OnReleaseData handler.
void FillCounted(TCustomVirtualControl* c, int n)
{
    c->OnCreateFrame = [](TCustomVirtualControl*, TVirtualFrame*& frame) { frame = new TVirtualFrame; };
    c->BeginUpdate();
    for (int i = 0; i < n; ++i)
        c->Add(new TCountedRow);
    c->EndUpdate();
}
}

// A control going with the widget that holds it is still whole when its rows go, so its own
// class's release step frees them.
TEST(VirtualDestruction, ARowReleaseOfTheControlsOwnClassRunsWhenItGoesWithItsParent)
{
    TCountedRow::live = 0;
    auto* holder = new QWidget;
    auto* panel = new QWidget(holder);
    auto* control = new TOwningControl(panel);
    FillCounted(control, 12);
    ASSERT_EQ(TCountedRow::live, 12);
    // The control is a grandchild here, so the widget that starts to go is not its direct parent.
    // A count above 0 would mean that the override was no longer in place when the rows went.
    delete holder;
    EXPECT_EQ(TCountedRow::live, 0);
}

// Rows go when the outermost widget that takes the control along starts to go, while the owner
// between them (whose handlers the control calls) is still whole; nothing but the release is
// called out after that.
TEST(VirtualDestruction, RowsGoWhileTheOwnerIsWholeAndNothingElseIsCalledOut)
{
    TCountedRow::live = 0;
    bool whole = false;
    auto* window = new QWidget;
    auto* owner = new TOwner(window, whole);
    auto* panel = new QWidget(owner);
    auto* control = new TVirtualControl(panel);
    FillCounted(control, 8);
    control->SetSelected(3);
    int releasedWhole = 0, releasedBroken = 0, others = 0;
    control->OnReleaseData = [&](TCustomVirtualControl*, TVirtualItem item) {
        // Sorts the releases by the state of the owner at that moment. If the rows waited for the
        // control's own turn among the children, the owner's destructor body would have run and
        // all 8 would count as broken.
        ++(whole ? releasedWhole : releasedBroken);
        delete static_cast<TCountedRow*>(item.Data);
    };
    control->OnUnloadFrame = [&](TCustomVirtualControl*, TVirtualItem) { ++others; };
    control->OnBeforeSelected = [&](TCustomVirtualControl*, int, bool&) { ++others; };
    control->OnShowScrollbar = [&](TCustomVirtualControl*) { ++others; };
    // A control moved in after its creation is watched where it now stands.
    auto* moved = new TOwningControl(nullptr);
    // Filled while it has no parent, so whatever ties its rows to the widgets above has to follow
    // the later setParent. Its three rows are freed by the class's own override and don't add to
    // releasedWhole; only the live count shows them.
    FillCounted(moved, 3);
    moved->setParent(panel);
    delete window;
    EXPECT_EQ(releasedWhole, 8);
    EXPECT_EQ(releasedBroken, 0);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(TCountedRow::live, 0);
}

// A widget that is no longer above the control does not take its rows when it goes, and a
// control deleted on its own still releases its rows through its events.
TEST(VirtualDestruction, OnlyWidgetsStillAboveTheControlTakeItsRows)
{
    TCountedRow::live = 0;
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* control = new TVirtualControl(first);
    FillCounted(control, 5);
    control->OnReleaseData = [](TCustomVirtualControl*, TVirtualItem item) { delete static_cast<TCountedRow*>(item.Data); };
    control->setParent(second);
    // The control has left this widget, so its going must not touch the rows: 5 items and 5 live
    // rows remain. They would be lost if the control still listened to its former parent.
    delete first;
    EXPECT_EQ(control->ItemCount(), 5);
    EXPECT_EQ(TCountedRow::live, 5);
    // Deleted before its parent on purpose: Qt takes a deleted child out of the parent's list, so
    // deleting second afterwards does not delete the control again.
    delete control;
    EXPECT_EQ(TCountedRow::live, 0);
    delete second;
}

TEST_F(VirtualControlTest, ReleaseDataRunsFromLastToFirst)
{
    std::vector<int> released;
    // Clear empties the list within the test, so no item is left to call this handler, with its
    // reference to a local, when the window goes later.
    vc->OnReleaseData = [&](TCustomVirtualControl*, TVirtualItem item) {
        released.push_back(int(reinterpret_cast<intptr_t>(item.Data)));
    };
    Fill(3);
    vc->Clear();
    EXPECT_EQ(released, (std::vector<int>{2, 1, 0}));
}

TEST_F(VirtualControlTest, ScrollingLandsWhereTheRulesSay)
{
    // The cases run in order, each from the top row the last one left. A negative position changes
    // neither the top nor the caller's value: -1 leaves top 3. Position 40 is cut to 25 - 5 = 20,
    // and the capped value is written back through the reference.
    struct Case {
        int pos;
        int expectTop;
        int expectPos;  // what the caller sees
    } cases[] = {{3, 3, 3}, {3, 3, 3}, {-1, 3, -1}, {40, 20, 20}, {0, 0, 0}};
    Fill(25);
    for (const Case& c : cases) {
        int pos = c.pos;
        vc->DoScroll(scPosition, pos);
        EXPECT_EQ(vc->TopIndex(), c.expectTop) << c.pos;
        EXPECT_EQ(pos, c.expectPos) << c.pos;
        if (c.pos >= 0) {
            EXPECT_EQ(ShownRows(), Range(c.expectTop, c.expectTop + 4)) << c.pos;
        }
    }
}

TEST_F(VirtualControlTest, ScrollingBeforeAnyItemChangesNothing)
{
    // With no item there is neither a row to go to nor a frame type, so the position must be
    // dropped without asking the factory for a frame.
    int pos = 4;
    vc->DoScroll(scPosition, pos);
    EXPECT_EQ(vc->TopIndex(), 0);
    vc->ScrollTo(2);
    EXPECT_EQ(vc->TopIndex(), 0);
    EXPECT_EQ(created, 0);
}

TEST_F(VirtualControlTest, ScrollToTheCurrentPositionReloadsNothing)
{
    Fill(25);
    vc->ScrollTo(4);
    int loads = 0;
    // Set after the first ScrollTo, so that only loads caused by the repeated position are
    // counted.
    vc->OnLoadFrame = [&](TCustomVirtualControl*, TVirtualItem) { ++loads; };
    vc->ScrollTo(4);
    EXPECT_EQ(loads, 0);
}

TEST_F(VirtualControlTest, PlainScrollMovesNoFrame)
{
    Fill(100);
    // Remembers the geometry of each frame. Scrolling by one row could be done by sliding frames,
    // but the control gives the same frames new rows where they stand, so each rectangle must be
    // unchanged afterwards.
    std::vector<std::pair<TVirtualFrame*, QRect>> before;
    for (TVirtualFrame* f : Pool())
        before.push_back({f, f->geometry()});
    vc->ScrollTo(1);
    vc->ScrollTo(40);
    EXPECT_EQ(created, 5);
    for (auto& [f, g] : before)
        EXPECT_EQ(f->geometry(), g);
    EXPECT_EQ(ShownRows(), Range(40, 44));
    EXPECT_EQ(vc->IndexOfFrame(vc->GetItem(42).Frame), 42);
    EXPECT_EQ(vc->IndexOfFrame(nullptr), -1);
}

TEST_F(VirtualControlTest, ShrinkingDetachesTheSlotsBeyondTheNewCapacity)
{
    Fill(30);
    vc->ScrollTo(25);
    // 57 / 19 = 3 rows. Two of the five frames are left over and go back to the holder, while the
    // top row may stay at 25 since 30 - 3 = 27 is now the limit.
    vc->resize(300, 57);
    EXPECT_EQ(vc->Capacity(), 3);
    EXPECT_EQ(vc->TopIndex(), 25);
    EXPECT_EQ(ShownRows(), Range(25, 27));
    int parked = 0;
    for (TVirtualFrame* f : Pool())
        if (!f->InUse) {
            ++parked;
            EXPECT_EQ(f->parentWidget(), vc->FrameHolder());
            EXPECT_FALSE(f->isWindow());
        }
    EXPECT_EQ(parked, 2);
    // Growing again at the end pulls the top back so that the last page is full.
    vc->resize(300, 190);
    EXPECT_EQ(vc->Capacity(), 10);
    // Ten rows fit in 190 pixels, so the last full page starts at 30 - 10 = 20 and the old top 25
    // would leave half the page empty.
    EXPECT_EQ(vc->TopIndex(), 20);
    EXPECT_EQ(ShownRows(), Range(20, 29));
    vc->ScrollTo(25);  // a position that was stored before the growth
    EXPECT_EQ(vc->TopIndex(), 20);
    // Back at five rows the limit is 25 again, so the same request that was cut to 20 above now
    // lands where it asked.
    vc->resize(300, 95);
    vc->ScrollTo(25);
    EXPECT_EQ(vc->TopIndex(), 25);
}

TEST_F(VirtualControlTest, ShowScrollbarFiresWhenRowsStartOrStopFitting)
{
    int fired = 0;
    vc->OnShowScrollbar = [&](TCustomVirtualControl*) { ++fired; };
    Fill(5, false);
    EXPECT_EQ(fired, 0);
    // The sixth row is the first that does not fit into five places. The event marks the change,
    // so the five adds before it fired nothing.
    vc->Add(nullptr);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(vc->ScrollNeeded());
    // 200 / 19 gives ten whole rows, more than the six items, so the need for a bar ends and the
    // event fires again for the other direction.
    vc->resize(300, 200);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(vc->ScrollNeeded());
}

TEST_F(VirtualControlTest, ScrollbarFollowsTheRows)
{
    vc->SetScrollbar(sbAsNeeded);
    Fill(4);
    QScrollBar* bar = vc->ScrollbarControl();
    ASSERT_NE(bar, nullptr);
    // As needed does not mean absent: the bar exists all the time, disabled and 0 wide while the
    // rows fit, so the rows keep the full 300 pixels.
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->width(), 0);
    EXPECT_EQ(vc->FrameData(0).Frames[0]->width(), 300);
    vc->Clear();
    Fill(25);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->width(), 17);
    // With rows of one height the bar counts rows, not pixels: 25 - 5 = 20 is the last top row and
    // a page is 5 rows. Its 17 pixels come off the client panel, 300 - 17 = 283.
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->pageStep(), 5);
    EXPECT_EQ(vc->ClientPanel()->width(), 283);
    for (TVirtualFrame* f : Pool())
        EXPECT_EQ(f->width(), 283);
    // The user's scrolling goes through DoScroll and lands on whole rows.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(vc->TopIndex(), 5);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(vc->TopIndex(), 20);
    EXPECT_EQ(ShownRows(), Range(20, 24));
    vc->ScrollTo(7);
    EXPECT_EQ(bar->value(), 7);
    vc->Clear();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->width(), 0);
    // This takes the bar away, so the local pointer must not be used from here on.
    vc->SetScrollbar(sbNone);
    EXPECT_EQ(vc->ScrollbarControl(), nullptr);
}

TEST_F(VirtualControlTest, FrameWidthAllowsForBordersAndTheBar)
{
    // The width is 300 less twice the sum of both borders, less 17 for a bar that shows. Flat
    // outside and raised inside give 300 - 2 * (1 + 2) = 294; bump with a needed bar gives 300 - 4
    // - 17 = 279. With two items an as-needed bar takes nothing, while sbAlways takes its 17
    // regardless.
    struct Case {
        TFrameStyleEx outer, inner;
        TScrollbarType bar;
        int items;
        int width;
    } cases[] = {
        {TFrameStyleEx::fsNone, TFrameStyleEx::fsNone, sbNone, 20, 300},
        {TFrameStyleEx::fsFlat, TFrameStyleEx::fsNone, sbNone, 20, 298},
        {TFrameStyleEx::fsFlat, TFrameStyleEx::fsRaised, sbNone, 20, 294},
        {TFrameStyleEx::fsNone, TFrameStyleEx::fsNone, sbAlways, 2, 283},
        {TFrameStyleEx::fsNone, TFrameStyleEx::fsNone, sbAsNeeded, 2, 300},
        {TFrameStyleEx::fsBump, TFrameStyleEx::fsNone, sbAsNeeded, 20, 279},
    };
    for (const Case& c : cases) {
        // The list is emptied first, so the new borders and bar meet no rows and the width checked
        // comes from the fill that follows. Frames from earlier cases are still in the pool and
        // must get the new width too.
        vc->Clear();
        vc->SetScrollbar(c.bar);
        vc->SetBorderOuter(c.outer);
        vc->SetBorderInner(c.inner);
        Fill(c.items);
        EXPECT_EQ(vc->GetItem(0).Frame->width(), c.width) << int(c.outer) << " " << int(c.inner) << " " << c.bar;
    }
}

TEST(VirtualBorder, WidthsAndTheInvalidStyle)
{
    EXPECT_EQ(VirtualBorderWidth(TFrameStyleEx::fsNone), 0);
    for (auto s : {TFrameStyleEx::fsFlat, TFrameStyleEx::fsLowered, TFrameStyleEx::fsStatus,
                   TFrameStyleEx::fsPopup, TFrameStyleEx::fsFlatRounded})
        EXPECT_EQ(VirtualBorderWidth(s), 1);
    for (auto s : {TFrameStyleEx::fsGroove, TFrameStyleEx::fsBump, TFrameStyleEx::fsButtonDown,
                   TFrameStyleEx::fsRaised, TFrameStyleEx::fsButtonUp, TFrameStyleEx::fsFlatBold})
        EXPECT_EQ(VirtualBorderWidth(s), 2);
    TVirtualControl vc;
    try {
        // The bad value has to be refused before it is stored: the border read back below is still
        // the one the control started with.
        vc.SetBorderOuter(TFrameStyleEx(42));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid BorderStyle");
    }
    EXPECT_EQ(vc.BorderOuter(), TFrameStyleEx::fsFlat);
}

TEST_F(VirtualControlTest, FrameFactoryFailuresLeaveNoEmptyType)
{
    // Kept so that the last part can add an item with a working factory and show that the two
    // failures left nothing in its way.
    auto factory = vc->OnCreateFrame;
    vc->OnCreateFrame = nullptr;
    try {
        vc->Add(nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "The OnCreateFrame event must be handled.");
    }
    vc->OnCreateFrame = [](TCustomVirtualControl*, TVirtualFrame*&) {};
    try {
        vc->Add(nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A frame was not created in the OnCreateFrame event.");
    }
    // A type entered before its frame was made would stay behind without frame or height, and a
    // later item of that type would find it. The update count must be back at 0 as well, or the
    // control would stay frozen after the exception.
    EXPECT_EQ(vc->TypeCount(), 0);
    EXPECT_EQ(vc->ItemCount(), 0);
    EXPECT_EQ(vc->UpdateState(), 0);
    vc->OnCreateFrame = factory;
    vc->Add(nullptr);
    EXPECT_EQ(vc->ItemCount(), 1);
    EXPECT_EQ(vc->FrameData(0).Frames.size(), 1u);
}

TEST_F(VirtualControlTest, GetItemOutsideTheItemsRaises)
{
    Fill(2);
    EXPECT_THROW(vc->GetItem(2), Exception);
    EXPECT_THROW(vc->GetItem(-1), Exception);
}

TEST_F(VirtualControlTest, UniformHeightsSwitch)
{
    Fill(10);
    // The two directions differ: going to mixed heights keeps the items, going back to one height
    // for all rows drops them, so a caller has to fill the list again.
    vc->SetUniformHeights(false);
    EXPECT_EQ(vc->ItemCount(), 10);
    vc->SetUniformHeights(true);
    EXPECT_EQ(vc->ItemCount(), 0);
}

TEST_F(VirtualControlTest, UpdateBracketsFreezePaintingUntilTheLastEnd)
{
    vc->BeginUpdate();
    // Brackets nest. Painting comes back with the last EndUpdate, but the layout is already done
    // at the first one, so a caller must not take up-to-date rows as a sign that painting is on
    // again.
    vc->BeginUpdate();
    EXPECT_FALSE(vc->updatesEnabled());
    Fill(10, false);
    EXPECT_EQ(vc->Capacity(), 0);  // nothing laid out inside the bracket
    vc->EndUpdate();
    EXPECT_EQ(ShownRows(), Range(0, 4));  // the first end already lays out
    EXPECT_FALSE(vc->updatesEnabled());
    vc->EndUpdate();
    EXPECT_TRUE(vc->updatesEnabled());
    EXPECT_EQ(vc->PaintLockCount(), 0);
    vc->BeginUpdate();
    // Hiding drops the lock although no EndUpdate was called for the open bracket, so the control
    // is not left with updates switched off when it is shown again.
    vc->hide();
    EXPECT_EQ(vc->PaintLockCount(), 0);
    EXPECT_TRUE(vc->updatesEnabled());
}

// A lock taken while the control is shown and released while its parent is hidden: once the
// parent is back the rows are painted again.
TEST_F(VirtualControlTest, AHiddenParentLeavesNoLockBehind)
{
    auto* host = new QWidget(&window);
    host->setGeometry(0, 0, 300, 95);
    // Qt hides a widget when its parent changes, so the control needs its own show(), and the host
    // needs one as well because its window is already on screen.
    vc->setParent(host);
    vc->move(0, 0);
    vc->show();
    host->show();
    Fill(5);
    vc->BeginUpdate();
    // From here the control is invisible only through its parent. The EndUpdate that follows must
    // still undo the lock taken while it was visible; a check of visibility alone would skip it
    // and leave updates off for good.
    host->hide();
    vc->EndUpdate();
    host->show();
    vc->BeginUpdate();
    vc->EndUpdate();
    EXPECT_EQ(vc->PaintLockCount(), 0);
    EXPECT_TRUE(vc->updatesEnabled());
    QCoreApplication::processEvents();
    // Reads the real picture, not just the flag. The point lies right of the label, in the first
    // row: y 5 is within 0 to 18.
    EXPECT_EQ(window.grab().toImage().pixelColor(250, 5), RowColour(0));

    // Hidden itself while its parent is hidden, however deep the lock: released.
    vc->BeginUpdate();
    vc->BeginUpdate();
    host->hide();
    // The host is already hidden, so this changes no visibility on screen, yet it still has to
    // clear a lock two levels deep.
    vc->hide();
    EXPECT_EQ(vc->PaintLockCount(), 0);
    vc->show();
    host->show();
    EXPECT_TRUE(vc->updatesEnabled());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.grab().toImage().pixelColor(250, 5), RowColour(0));
}

TEST_F(VirtualControlTest, ReloadRebindsEveryShownRowAndClearStaysQuiet)
{
    Fill(12);
    vc->ScrollTo(3);
    vc->SetSelected(4);
    std::vector<int> reset, selected;
    // Set after scrolling and selecting, so the lists hold only what Reload itself causes.
    vc->OnResetFrame = [&](TCustomVirtualControl*, TVirtualItem i) { reset.push_back(int(intptr_t(i.Data))); };
    vc->OnLoadSelected = [&](TCustomVirtualControl*, TVirtualItem i) { selected.push_back(int(intptr_t(i.Data))); };
    vc->Reload();
    EXPECT_EQ(reset, Range(3, 7));
    EXPECT_EQ(selected, std::vector<int>{4});
    // Relative to the top row shown: row 5 starts at 95, row 3 at 57, and 95 - 57 = 38.
    EXPECT_EQ(vc->PixelToRelative(vc->GetItem(5).Top), 38);
    int fired = 0;
    vc->OnShowScrollbar = [&](TCustomVirtualControl*) { ++fired; };
    // Twelve rows needed scrolling and none do now, yet clearing does not report this change.
    vc->Clear();
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(vc->Selected(), -1);
}

// ---- selection ----

TEST_F(VirtualControlTest, SelectionIsClampedAndClearingFiresNothing)
{
    Fill(10);
    int after = 0;
    vc->OnAfterSelected = [&](TCustomVirtualControl*) { ++after; };
    // Each case starts from the selection the last one left. Values past the end go to the last
    // row, 1000 to 9, and anything negative means no selection, -5 to -1. Taking the selection
    // away does not call OnAfterSelected.
    struct Case {
        int set, expect, afterFired;
    } cases[] = {{1000, 9, 1}, {4, 4, 1}, {-5, -1, 0}, {-1, -1, 0}, {0, 0, 1}};
    for (const Case& c : cases) {
        after = 0;
        vc->SetSelected(c.set);
        EXPECT_EQ(vc->Selected(), c.expect) << c.set;
        EXPECT_EQ(after, c.afterFired) << c.set;
    }
}

TEST_F(VirtualControlTest, SelectionRedrawsOldAndNewRows)
{
    Fill(10);
    std::vector<QString> events;
    vc->OnResetFrame = [&](TCustomVirtualControl*, TVirtualItem i) {
        events.push_back(QStringLiteral("reset %1").arg(intptr_t(i.Data)));
    };
    vc->OnLoadSelected = [&](TCustomVirtualControl*, TVirtualItem i) {
        events.push_back(QStringLiteral("selected %1").arg(intptr_t(i.Data)));
    };
    // Three selections give four events: the old row is reset before the new one gets its selected
    // look. Row 8 lies below the five rows shown, so the last call adds only the reset of row 3.
    vc->SetSelected(1);
    vc->SetSelected(3);
    vc->SetSelected(8);  // off screen: no selection look to draw
    EXPECT_EQ(events, (std::vector<QString>{"selected 1", "reset 1", "selected 3", "reset 3"}));
}

TEST_F(VirtualControlTest, VetoLeavesSelectionAndFramesAlone)
{
    Fill(10);
    vc->SetSelected(2);
    int touched = 0;
    vc->OnResetFrame = [&](TCustomVirtualControl*, TVirtualItem) { ++touched; };
    vc->OnAfterSelected = [&](TCustomVirtualControl*) { ++touched; };
    int asked = -9;
    // Asked with the new index while the old selection still stands. Setting allow to false must
    // stop the change before a frame is reset, which is why both other handlers count as touched.
    vc->OnBeforeSelected = [&](TCustomVirtualControl*, int n, bool& allow) {
        asked = n;
        allow = false;
    };
    vc->SetSelected(4);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(vc->Selected(), 2);
    EXPECT_EQ(touched, 0);
}

TEST_F(VirtualControlTest, SelectingDuringAnUpdateRaises)
{
    Fill(10);
    vc->SetSelected(3);
    vc->BeginUpdate();
    try {
        vc->SetSelected(1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Selected cannot be set during update.");
    }
    EXPECT_EQ(vc->Selected(), 3);
    // Taking the selection away is allowed during an update, as it draws no newly selected row;
    // only choosing a row raises.
    vc->SetSelected(-1);
    EXPECT_EQ(vc->Selected(), -1);
    vc->EndUpdate();
}

// ---- keys and wheel ----

struct KeyCase {
    // The fields up to mods describe the start state and the key; the last two give the top row
    // and selection expected afterwards.
    TScrollType type;
    int rows;
    int top, selected;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int expectTop, expectSelected;
};

TEST_F(VirtualControlTest, KeyTable)
{
    const auto none = Qt::NoModifier;
    const auto ctrl = Qt::ControlModifier;
    // Ten rows show at a time, so the last top row is 25 - 10 = 15. In selection mode a page key
    // moves the page and then selects its outer row: Page Down from top 0 gives top 10 and row 10
    // + 9 = 19. Down from the last row shown, 9, selects 10 and scrolls by one. In normal mode the
    // same keys move only the top and leave row 2 selected.
    const KeyCase cases[] = {
        // selection moves
        {stSelection, 25, 0, -1, Qt::Key_Down, none, 0, 0},
        {stSelection, 25, 0, -1, Qt::Key_Up, none, 0, -1},
        {stSelection, 25, 0, 4, Qt::Key_Down, none, 0, 5},
        {stSelection, 25, 0, 9, Qt::Key_Down, none, 1, 10},
        {stSelection, 25, 3, 3, Qt::Key_Up, none, 2, 2},
        {stSelection, 25, 0, 3, Qt::Key_PageDown, none, 10, 19},
        {stSelection, 25, 10, 19, Qt::Key_PageDown, none, 15, 24},
        {stSelection, 25, 15, 24, Qt::Key_PageUp, none, 5, 5},
        {stSelection, 25, 0, 7, Qt::Key_PageUp, none, 0, 0},
        {stSelection, 25, 6, 8, Qt::Key_Home, none, 0, 0},
        {stSelection, 25, 0, 2, Qt::Key_End, none, 15, 24},
        {stSelection, 25, 4, 6, Qt::Key_Escape, none, 4, -1},
        {stSelection, 25, 4, 6, Qt::Key_A, none, 4, 6},
        // scrolling
        {stNormal, 25, 0, 2, Qt::Key_Down, none, 1, 2},
        {stNormal, 25, 15, 2, Qt::Key_Down, none, 15, 2},
        {stNormal, 25, 0, 2, Qt::Key_Up, none, 0, 2},
        {stNormal, 25, 3, 2, Qt::Key_PageDown, none, 13, 2},
        {stNormal, 25, 3, 2, Qt::Key_PageUp, none, 0, 2},
        {stNormal, 25, 5, 2, Qt::Key_End, none, 15, 2},
        {stNormal, 25, 5, 2, Qt::Key_Home, none, 0, 2},
        // Ctrl turns a scrolling list into a selecting one for one key
        {stNormal, 25, 0, 2, Qt::Key_Down, ctrl, 0, 3},
        {stNormal, 25, 0, 2, Qt::Key_End, ctrl, 15, 24},
    };
    vc->resize(300, 190);  // ten rows
    for (const KeyCase& c : cases) {
        // Refilling gives each case its own start. The top is set before the selection, and
        // selecting doesn't bring a row into view, so a start such as top 15 with row 2 selected
        // is possible.
        vc->Clear();
        Fill(c.rows);
        vc->ScrollTo(c.top);
        vc->SetSelected(c.selected);
        vc->SetScrollType(c.type);
        QTest::keyClick(vc->HiddenEdit(), c.key, c.mods);
        EXPECT_EQ(vc->TopIndex(), c.expectTop) << c.type << " key " << c.key << " from " << c.top << "/" << c.selected;
        EXPECT_EQ(vc->Selected(), c.expectSelected)
            << c.type << " key " << c.key << " from " << c.top << "/" << c.selected;
        // The Ctrl cases select although the type is stNormal; this makes sure that the switch
        // lasts for the one key only.
        EXPECT_EQ(vc->ScrollType(), c.type);
    }
}

TEST_F(VirtualControlTest, KeysReachTheOwnerAndNoCharacterTheEdit)
{
    Fill(10);
    int down = 0, up = 0;
    QString typed;
    // The key arrives by reference, before the control acts on it, so the owner can put another
    // key in its place.
    vc->OnKeyDown = [&](TCustomVirtualControl* s, int& key, Qt::KeyboardModifiers) {
        EXPECT_EQ(s, vc);
        ++down;
        if (key == Qt::Key_X)
            key = Qt::Key_End;  // the handler may change the key
    };
    vc->OnKeyUp = [&](TCustomVirtualControl*, int&, Qt::KeyboardModifiers) { ++up; };
    vc->OnKeyPress = [&](TCustomVirtualControl*, QChar& c) { typed += c; };
    QTest::keyClicks(vc->HiddenEdit(), "ab");
    EXPECT_EQ(down, 2);
    EXPECT_EQ(up, 2);
    EXPECT_EQ(typed, "ab");
    // The hidden edit only catches the keys. Text left in it would pile up unseen, so the
    // characters go to OnKeyPress and not into the edit.
    EXPECT_TRUE(vc->HiddenEdit()->text().isEmpty());
    // The handler turns X into End, so the list goes to its last page: 10 - 5 = 5.
    QTest::keyClick(vc->HiddenEdit(), Qt::Key_X);
    EXPECT_EQ(vc->TopIndex(), 5);
}

TEST_F(VirtualControlTest, WheelMovesOneRowPerTurnWhileFocused)
{
    Fill(25);
    std::vector<bool> turns;
    vc->OnMouseWheel = [&](TCustomVirtualControl*, bool up) { turns.push_back(up); };
    // Qt gives a wheel notch as 120 units of angle, positive when turned away from the user. The
    // event is sent directly to the target, so it gets there whatever holds the focus.
    auto wheel = [&](QWidget* target, int dy, int dx = 0) {
        QWheelEvent e(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(dx, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    // A child of the window but a local object: it is destroyed at the end of the test, before the
    // window, and so leaves the window's children in time.
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus();
    wheel(vc->HiddenEdit(), -120);
    EXPECT_EQ(vc->TopIndex(), 0) << "no focus, no wheel";
    vc->setFocus();
    ASSERT_EQ(window.focusWidget(), vc->HiddenEdit());
    // The size of the turn is ignored and only its direction counts, so 360 units still move one
    // row.
    wheel(vc->HiddenEdit(), -360);  // three notches in one message
    EXPECT_EQ(vc->TopIndex(), 1);
    // Turns over the rows propagate up to the control itself.
    wheel(vc, -120);
    EXPECT_EQ(vc->TopIndex(), 2);
    wheel(vc->HiddenEdit(), 120);
    EXPECT_EQ(vc->TopIndex(), 1);
    wheel(vc->HiddenEdit(), 0, 120);  // sideways only
    EXPECT_EQ(vc->TopIndex(), 1);
    // Three entries for five turns: the one without focus and the sideways one are not reported to
    // the owner either.
    EXPECT_EQ(turns, (std::vector<bool>{false, false, true}));
}

// ---- frame events ----

TEST_F(VirtualControlTest, FrameEventsAreRoutedByTheirId)
{
    Fill(20);
    vc->ScrollTo(6);
    std::vector<std::pair<int, int>> owner;
    int focused = 0;
    vc->OnFocus = [&](TCustomVirtualControl*) { ++focused; };
    vc->OnFrameEvent = [&](TCustomVirtualControl*, TVirtualItem item, int index, int id) {
        EXPECT_EQ(item.Frame, vc->GetItem(index).Frame);
        owner.push_back({index, id});
    };
    TVirtualFrame* f = vc->GetItem(8).Frame;
    // Selecting and focusing are handled by the control itself. Only the free id 7 gets to the
    // owner, which is why the list checked below has a single entry.
    f->SelectItem();
    EXPECT_EQ(vc->Selected(), 8);
    f->FireEvent(7);
    f->FocusItem();
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(window.focusWidget(), vc->HiddenEdit());
    EXPECT_EQ(owner, (std::vector<std::pair<int, int>>{{8, 7}}));
    vc->OnFrameEvent = nullptr;
    // The owner's handler is gone now, so this must neither fail nor add an entry.
    f->FireEvent(7);  // dropped without a handler
    EXPECT_EQ(owner.size(), 1u);
}

TEST_F(VirtualControlTest, EventsOfUnboundFramesAreIgnored)
{
    Fill(30);
    vc->resize(300, 38);  // two rows; three frames go free
    vc->SetSelected(1);
    // Three of the five frames are parked after the resize to two rows. They stand for no row, so
    // a selection request from them must not move the selection, not even to the row they showed
    // last.
    for (TVirtualFrame* f : Pool())
        if (!f->InUse)
            f->SelectItem();
    EXPECT_EQ(vc->Selected(), 1);
}

// ---- iteration ----

TEST_F(VirtualControlTest, IterationRanges)
{
    Fill(10);
    // Runs one walk and returns the indices visited. Along the way it checks that the callback
    // gets the stored item itself, not a copy, and that the caller's data pointer is passed
    // through.
    auto visit = [&](auto&& walk) {
        std::vector<int> seen;
        walk([&](TVirtualItem& item, int i, void* data, bool& stop) {
            EXPECT_EQ(&item, &vc->GetItem(i));
            EXPECT_EQ(data, this);
            seen.push_back(i);
            // Stops at row 7 once three rows have been seen. Forward from 0 that ends the walk
            // after 7; backward from 9 it gives 9, 8, 7. The row that sets stop is still in the
            // result.
            stop = (i == 7 && seen.size() > 2);
        });
        return seen;
    };
    EXPECT_EQ(visit([&](auto cb) { vc->Iterate(cb, this, -3, 99, true); }), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(visit([&](auto cb) { vc->Iterate(cb, this, 4, 99, false); }), (std::vector<int>{9, 8, 7}));
    vc->HiddenFirst = 3;
    vc->HiddenLast = 5;
    EXPECT_EQ(visit([&](auto cb) { vc->Iterate(cb, this, 0, 6, true); }), Range(0, 6)) << "hidden rows included";
    // Unlike Iterate, IterateRange asks ItemVisible: at 3 the index jumps to 5 and the walk goes
    // on at 6.
    EXPECT_EQ(visit([&](auto cb) { vc->IterateRange(cb, this, 0, 6, true); }), (std::vector<int>{0, 1, 2, 6}));
    // The jump from 3 lands on 5, the end of the range, so only row 2 is left.
    EXPECT_EQ(visit([&](auto cb) { vc->IterateRange(cb, this, 2, 5, true); }), (std::vector<int>{2}));
    // Backward the jump goes from 5 to 3, and the start -1 is cut to 0.
    EXPECT_EQ(visit([&](auto cb) { vc->IterateRange(cb, this, -1, 6, false); }), (std::vector<int>{6, 2, 1, 0}));
    EXPECT_EQ(visit([&](auto cb) { vc->IterateRange(cb, this, 3, 20, false); }), (std::vector<int>{9, 8, 7}));
    vc->HiddenFirst = -1;
    vc->HiddenLast = -2;
    vc->ScrollTo(2);
    EXPECT_EQ(visit([&](auto cb) { vc->IterateVisible(cb, this, true); }), Range(2, 6));
    EXPECT_THROW(vc->Iterate(nullptr, nullptr, 0, 1, true), Exception);
    EXPECT_THROW(vc->IterateRange(nullptr, nullptr, 0, 1, true), Exception);
    EXPECT_THROW(vc->IterateFrames(nullptr, nullptr), Exception);
}

TEST_F(VirtualControlTest, IterateFramesWalksTypesInOrderAndStops)
{
    vc->BeginUpdate();
    vc->AddItem(9, 0, 0, nullptr);
    vc->AddItem(2, 0, 0, nullptr);
    vc->EndUpdate();
    std::vector<QString> names;
    vc->IterateFrames([&](TVirtualFrame* f, void*, bool&) { names.push_back(f->objectName()); }, nullptr);
    // The walk follows the type numbers, not the order of creation: the frame of type 9 was made
    // first and is vf1, but type 2 comes first.
    EXPECT_EQ(names.front(), "vf2");  // type 2 sorts before type 9
    int calls = 0;
    vc->IterateFrames([&](TVirtualFrame*, void*, bool& stop) { ++calls; stop = true; }, nullptr);
    EXPECT_EQ(calls, 1);
}

// ---- printing ----

TEST(VirtualPrint, FactorIsAnIntegerQuotientNeverBelowOne)
{
    // Whole division with a floor of 1: 600 / 96 gives 6, not 6.25, and 72 / 96 would give 0 and
    // print nothing. A resolution of 0 on either side also yields 1, so nothing is divided by
    // zero.
    struct Case {
        int printer, screen, factor;
    } cases[] = {{600, 96, 6}, {300, 96, 3}, {1200, 96, 12}, {96, 96, 1}, {150, 96, 1},
                 {72, 96, 1}, {300, 120, 2}, {300, 0, 1}, {0, 96, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TCustomVirtualControl::PrintFactor(c.printer, c.screen), c.factor)
            << c.printer << "/" << c.screen;
}

// The picture keeps its whole factors while it fits the printable part of the page and shrinks
// to it, proportions kept, when it does not: too wide, too tall or both.
TEST(VirtualPrint, ThePictureFitsThePage)
{
    const QSize a4(9583, 13699);   // A4's printable part at 1200 dpi
    // The scaled picture is kept if it fits: 798 * 12 = 9576 within 9583. Otherwise the tighter
    // side decides and the other follows, rounded down: 1600 x 900 by 12 is 19200 x 10800, cut to
    // width 9583 and height 9583 * 900 / 1600 = 5390. With factors 6 and 3 the proportions are
    // those of 9600 x 2700, not of the picture.
    struct Case {
        QSize picture;
        int fx, fy;
        QSize page, placed;
    } cases[] = {
        {{661, 400}, 12, 12, a4, {7932, 4800}},     // the design width at 1200 dpi
        {{798, 1141}, 12, 12, a4, {9576, 13692}},   // just inside
        {{1600, 900}, 12, 12, a4, {9583, 5390}},    // maximised: the page's width
        {{400, 1600}, 12, 12, a4, {3424, 13699}},   // a long list: the page's height
        {{1600, 900}, 6, 3, a4, {9583, 2695}},      // unequal factors, their proportions kept
        {{1600, 900}, 1, 1, {800, 1200}, {800, 450}},
        {{300, 200}, 3, 3, QSize(), {900, 600}},    // no page: the factors alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomVirtualControl::PrintTarget(c.picture, c.fx, c.fy, c.page), QRect(QPoint(0, 0), c.placed))
            << c.picture.width() << "x" << c.picture.height() << " by " << c.fx << "/" << c.fy;
}

TEST_F(VirtualControlTest, PrintedPictureIsTheRowsScaled)
{
    vc->SetScrollbar(sbAlways);
    Fill(20);
    vc->ScrollTo(4);
    // QMargins takes left, top, right, bottom, so this cuts one row off the top and 20 pixels off
    // the right. The bar's 17 pixels go as well, leaving 300 - 20 - 17 = 263 by 95 - 19 = 76.
    const QMargins margins(0, 19, 20, 0);
    const QRect area = vc->PrintArea(margins);
    EXPECT_EQ(area, QRect(0, 19, 300 - 20 - 17, 95 - 19));
    // The 30 spare pixels on each axis stay black unless the drawing goes beyond its area, which
    // the last two checks look for.
    QImage page(area.size() * 3 + QSize(30, 30), QImage::Format_RGB32);
    page.fill(Qt::black);
    {
        QPainter p(&page);
        vc->RenderList(p, margins, 3, 3);
    }
    // The top margin skips the first row shown: row 5 prints first, then 6, 7, 8.
    for (int k = 0; k < 4; ++k) {
        const QColor got = page.pixelColor(150 * 3, (k * 19 + 17) * 3);
        EXPECT_EQ(got, RowColour(5 + k)) << k;
    }
    // The picture reaches exactly to three times its size, and nothing is drawn beyond it.
    EXPECT_NE(page.pixelColor(area.width() * 3 - 1, area.height() * 3 - 1), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(area.width() * 3 + 5, 10), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(10, area.height() * 3 + 5), QColor(Qt::black));
}

TEST_F(VirtualControlTest, PrintListWritesAPdf)
{
    auto print = [&](const QString& name) {
        const QString path = QStringLiteral(KESTRANO_BINARY_DIR "/%1").arg(name);
        // Removes the result of an earlier run, so that an old file can't pass for one written
        // now.
        QFile::remove(path);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setResolution(300);
        vc->PrintList(QMargins(), printer);
        QFile f(path);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a lambda that returns the bytes.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // Read while the printer still exists, so PrintList itself must have finished the document
        // by the time it returns.
        return f.readAll();
    };
    // Printed before the fill: a list without rows must print without failing, and its size is the
    // base that the filled one is measured against.
    const QByteArray empty = print("virtual_print_empty.pdf");
    Fill(20);
    const QByteArray full = print("virtual_print_rows.pdf");
    EXPECT_TRUE(full.startsWith("%PDF"));
    EXPECT_TRUE(full.contains("/Type /Page"));
    EXPECT_GT(full.size(), empty.size() + 500);
}

}  // namespace
