/*
 * Checks the toolkit's frames and the services around them: the nested redraw lock, recolouring by
 * role, the switch between screens, the painter's lock and the alignment of children. Effects are
 * observed from outside: an event filter counts paint events, pixels are read back from painted
 * widgets, and the area and its screens write to one shared log that shows the order of their
 * calls. The lock tests need a visible frame, because a hidden one ignores BeginUpdate. The
 * painter is a single shared object, so its locks have to be balanced within a test.
 */
#include "uqzArea.h"
#include "uqzFrame.h"
#include "uqzGlobals.h"
#include "uqzPainter.h"
#include "uqzPanel.h"
#include "uqzScreen.h"
#include "uqzStateButton.h"
#include "uqzWidgets.h"
#include "uqzGrid.h"
#include "painted.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not suppress the painting it
        // counts.
        return false;
    }
};

using TLog = std::vector<std::string>;

// Screens log to the same list as their area, so one comparison covers the order of calls across
// all of them. ShowFrame logs before it throws, so a failed show leaves its entry too.
class TTestScreen : public TBaseScreen {
public:
    TTestScreen(const std::string& name, TLog& log, QWidget* parent)
        : TBaseScreen(parent, parent, alClient), name_(name), log_(log)
    {
    }
    void HideFrame() override { log_.push_back(name_ + ".Hide"); }
    void ShowFrame() override
    {
        log_.push_back(name_ + ".Show");
        if (failShow)
            throw EAbort();
    }
    void Command(int) override {}
    bool failShow = false;

private:
    std::string name_;
    TLog& log_;
};

// Each hook logs the lock depth it was called at: "Before:1" means the hook ran with exactly one
// lock held.
class TTestArea : public TBaseArea {
public:
    TTestArea(TLog& log, QWidget* parent) : TBaseArea(parent, parent, alClient), log_(log) {}
    void Command(int) override {}

protected:
    void BeforeScreenChange() override { log_.push_back("Before:" + LockState()); }
    void AfterScreenChange() override { log_.push_back("After:" + LockState()); }

private:
    std::string LockState() const { return std::to_string(UpdateCount()); }
    TLog& log_;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(640, 400);
        frame = new TBaseFrame(&window, &window, alClient);
        window.show();
        // Qt paints a window only once it is exposed; without this wait a paint count of zero
        // would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    TBaseFrame* frame = nullptr;
};

}

// ---- the redraw lock ----

TEST_F(FrameTest, PlacedByItsConstructor)
{
    EXPECT_EQ(frame->parentWidget(), &window);
    EXPECT_EQ(Align(frame), alClient);
    EXPECT_EQ(frame->geometry(), window.rect());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(frame->font().pointSize(), 8);
}

TEST_F(FrameTest, NestedLockStopsAtTheFirstAndRedrawsOnceAtTheLast)
{
    TPaintCounter counter(frame);
    frame->BeginUpdate();
    EXPECT_FALSE(frame->updatesEnabled());
    frame->BeginUpdate();
    EXPECT_EQ(frame->UpdateCount(), 2);
    // Asks for a repaint and then runs the event loop, so a paint that the lock failed to hold
    // back would be counted.
    frame->update();
    QTest::qWait(20);
    frame->EndUpdate();
    EXPECT_FALSE(frame->updatesEnabled());
    QTest::qWait(20);
    EXPECT_EQ(counter.paints, 0);
    frame->EndUpdate();
    EXPECT_TRUE(frame->updatesEnabled());
    EXPECT_EQ(counter.paints, 1);   // at once, not on the next pass of the event loop
    EXPECT_EQ(frame->UpdateCount(), 0);
    frame->EndUpdate();   // unmatched: stays at 0
    EXPECT_EQ(frame->UpdateCount(), 0);
    EXPECT_TRUE(frame->updatesEnabled());
}

TEST_F(FrameTest, HidingALockedFrameReleasesItFully)
{
    TPaintCounter counter(frame);
    for (int i = 0; i < 3; ++i)
        frame->BeginUpdate();
    // Hiding drops all three levels at once. EndUpdate calls that come later are unmatched and
    // leave the count at 0, so the frame is not stuck locked when it is shown again.
    frame->hide();
    EXPECT_EQ(frame->UpdateCount(), 0);
    EXPECT_TRUE(frame->updatesEnabled());
    EXPECT_EQ(counter.paints, 1);   // redrawn just before it went
}

TEST_F(FrameTest, AHiddenFrameNeitherCountsNorLocks)
{
    frame->hide();
    frame->BeginUpdate();
    EXPECT_EQ(frame->UpdateCount(), 0);
    EXPECT_TRUE(frame->updatesEnabled());
    frame->show();
    // This call has no counted BeginUpdate behind it, since the frame was hidden then. The count
    // has to stay at 0; at -1 the next BeginUpdate would only bring it back to 0.
    frame->EndUpdate();
    EXPECT_EQ(frame->UpdateCount(), 0);
    EXPECT_TRUE(frame->updatesEnabled());
}

TEST_F(FrameTest, ScopedLockIsReleasedWhenTheStepThrows)
{
    TPaintCounter counter(frame);
    frame->BeginUpdate();   // an outer holder
    try {
        // The destructor gives back its own level while the exception unwinds, before the handler
        // runs. The outer level stays, so the count goes from 2 to 1 and the redraw waits for the
        // outer EndUpdate.
        TFrameUpdate lock(frame);
        EXPECT_EQ(frame->UpdateCount(), 2);
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(frame->UpdateCount(), 1);
    EXPECT_FALSE(frame->updatesEnabled());
    frame->EndUpdate();
    EXPECT_TRUE(frame->updatesEnabled());
    EXPECT_EQ(counter.paints, 1);
}

TEST(FrameOwnership, GoesWithItsOwnerAndWithItsParent)
{
    auto* owner = new QObject;
    auto* parent = new QWidget;
    // QPointer turns null when the frame is destroyed, whoever deletes it. Here owner and parent
    // differ, and deleting the owner is enough although the parent lives on.
    QPointer<TBaseFrame> frame = new TBaseFrame(owner, parent, alTop);
    EXPECT_EQ(frame->Owner(), owner);
    delete owner;
    EXPECT_TRUE(frame.isNull());
    // Owner and parent are now the same object, so both ties end in one deletion, which must not
    // destroy the frame twice.
    frame = new TBaseFrame(parent, parent, alTop);
    delete parent;
    EXPECT_TRUE(frame.isNull());
}

// ---- recolouring ----

namespace {
// The tree built by Fill: the screen holds window, field and topButton; field holds nested, which
// holds nestedLabel and nestedButton; topButton's face holds innerButton and insideButton. It puts
// a role inside a parent of another role, and both a button and a plain control inside a button.
// The buttons themselves get no role.
struct TScreenContent {
    TBufferPanel* window;
    TBufferPanel* field;
    TBufferPanel* nested;
    QLabel* nestedLabel;
    TStateButton* topButton;
    TStateButton* nestedButton;
    TStateButton* innerButton;   // placed inside another button
    QWidget* insideButton;       // a role-4 control inside topButton
};

TScreenContent Fill(QWidget* screen)
{
    TScreenContent c;
    c.window = new TBufferPanel(screen);
    SetColourRole(c.window, crWindow);
    c.field = new TBufferPanel(screen);
    SetColourRole(c.field, crField);
    c.nested = new TBufferPanel(c.field);
    SetColourRole(c.nested, crWindow);
    c.nestedLabel = new QLabel(c.nested);
    SetColourRole(c.nestedLabel, crWindow);
    c.topButton = new TStateButton(screen);
    c.nestedButton = new TStateButton(c.nested);
    c.innerButton = new TStateButton(c.topButton->Face());
    c.insideButton = new QWidget(c.topButton->Face());
    SetColourRole(c.insideButton, crWindow);
    return c;
}

class TPlainScreen : public TBaseScreen {
public:
    using TBaseScreen::TBaseScreen;
    void Command(int) override {}
};
}

TEST(Recolouring, RoleColourReachesEveryControlOfTheRoleButNotTheFrame)
{
    QWidget window;
    window.resize(400, 300);
    auto* screen = new TPlainScreen(&window, &window, alClient);
    // The screen has the very role that is recoloured below, so its white colour survives only
    // because the walk leaves out the frame it starts from.
    EXPECT_EQ(ColourRole(screen), crWindow);
    SetControlColour(screen, 0xFFFFFF);
    const TScreenContent c = Fill(screen);
    SetControlColour(c.field, 0xEADFD5);
    // Apart, so that each shows.
    c.window->setGeometry(0, 0, 60, 40);
    c.field->setGeometry(100, 0, 200, 120);
    c.nested->setGeometry(10, 10, 150, 100);
    c.nestedLabel->setGeometry(0, 60, 80, 20);
    c.topButton->setGeometry(0, 200, 120, 60);
    c.insideButton->setGeometry(60, 20, 40, 20);
    window.show();
    screen->ApplyRoleColour(crWindow, 0x123456);
    EXPECT_EQ(ControlColour(c.window), 0x123456u);
    EXPECT_EQ(ControlColour(c.nested), 0x123456u);
    EXPECT_EQ(ControlColour(c.nestedLabel), 0x123456u);
    EXPECT_EQ(ControlColour(c.insideButton), 0x123456u);   // the walk enters buttons
    EXPECT_EQ(ControlColour(c.field), 0xEADFD5u);
    EXPECT_EQ(ControlColour(screen), 0xFFFFFFu);
    // As painted.
    const QColor recoloured = ToQColor(0x123456);
    // The points lie clear of child controls: (190, 110) in the field is outside the nested panel,
    // which ends at x = 160, and (350, 150) on the screen is right of the field and below it.
    EXPECT_EQ(PaintedAt(c.window, {30, 20}), recoloured);
    EXPECT_EQ(PaintedAt(c.nested, {100, 20}), recoloured);
    EXPECT_EQ(PaintedAt(c.nestedLabel, {40, 10}), recoloured);
    EXPECT_EQ(PaintedAt(c.insideButton, {20, 10}), recoloured);
    EXPECT_EQ(PaintedAt(c.field, {190, 110}), ToQColor(0xEADFD5));
    EXPECT_EQ(PaintedAt(screen, {350, 150}), ToQColor(0xFFFFFF));
    // Controls without a role are never touched, whatever the role asked for.
    const TColour face = c.topButton->Face()->Color();
    // Even the role named after buttons does not reach them in this walk; their colours are set
    // through SetButtonColours.
    screen->ApplyRoleColour(crButtonDefault, 0x000001);
    EXPECT_EQ(c.topButton->Face()->Color(), face);
}

// The window role reaches lists, grids and their row frames as painted: a stored 0000ff paints
// red there, not white; a row frame of another role keeps its colour.
TEST(Recolouring, RoleColourPaintsListsGridsAndTheirRows)
{
    QWidget window;
    window.resize(400, 300);
    auto* screen = new TPlainScreen(&window, &window, alClient);
    auto* grid = new TVirtualGrid(screen);
    grid->setGeometry(0, 0, 200, 200);
    SetColourRole(grid, crWindow);
    grid->SetBorderOuter(TFrameStyleEx::fsNone);
    // The type is the first argument of AddItem. Rows of type 2 get a role and a colour of their
    // own, so they must stay green when the window role turns red.
    grid->OnCreateFrame = [](TCustomVirtualControl*, int type, TVirtualFrame*& frame) {
        frame = new TVirtualFrame;
        if (type == 2) {
            SetColourRole(frame, crSecondary);
            SetControlColour(frame, 0x00FF00);
        }
    };
    auto* list = new TVirtualControl(screen);
    list->setGeometry(220, 0, 150, 200);
    SetColourRole(list, crWindow);
    list->OnCreateFrame = [](TCustomVirtualControl*, TVirtualFrame*& frame) { frame = new TVirtualFrame; };
    grid->BeginUpdate();
    grid->AddItem(1, nullptr);
    grid->AddItem(2, nullptr);
    grid->EndUpdate();
    list->Add(nullptr);
    window.show();
    // The handler gave this row no role, so it has taken over the one of its grid.
    EXPECT_EQ(ColourRole(grid->GetItem(0).Frame), crWindow);
    screen->ApplyRoleColour(crWindow, 0x0000FF);
    const QColor red(0xFF, 0, 0);
    EXPECT_EQ(PaintedAt(grid, {100, 150}), red) << "below the rows";
    EXPECT_EQ(PaintedAt(grid->GetItem(0).Frame, {100, 10}), red);
    EXPECT_EQ(PaintedAt(grid->GetItem(1).Frame, {100, 10}), QColor(0, 0xFF, 0));
    EXPECT_EQ(PaintedAt(list, {70, 150}), red);
    EXPECT_EQ(PaintedAt(list->GetItem(0).Frame, {70, 10}), red);
    // Colours set on the controls themselves are painted too.
    grid->SetColor(QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(PaintedAt(grid, {100, 150}), QColor(0x10, 0x20, 0x30));
    // The stored number has red in its lowest byte, so QColor(0x10, 0x20, 0x30) reads back as
    // 0x302010.
    EXPECT_EQ(ControlColour(grid), 0x302010u);
}

TEST(Recolouring, SeveralRolesInOneWalkAsOneWalkPerRole)
{
    QWidget window;
    window.resize(300, 200);
    auto* screen = new TPlainScreen(&window, &window, alClient);
    const TScreenContent c = Fill(screen);
    c.window->setGeometry(10, 10, 80, 60);
    c.field->setGeometry(100, 10, 120, 90);
    c.nested->setGeometry(60, 40, 40, 30);
    window.show();
    // crWindow appears twice, so the order of the list matters: 0x654321 comes last and has to
    // win, as it would if the pairs were applied one after another.
    screen->ApplyRoleColours({{crWindow, 0x123456}, {crField, 0x224466}, {crWindow, 0x654321}});
    const auto shown = [](QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); };
    // The later colour of a role wins, as it would in a later walk; a nested control keeps its
    // own colour inside a parent of another role.
    EXPECT_EQ(shown(c.window, {40, 30}), ToQColor(0x654321));
    EXPECT_EQ(shown(c.field, {20, 20}), ToQColor(0x224466));
    EXPECT_EQ(shown(c.field, {90, 65}), ToQColor(0x654321));   // the nested panel, clear of its button
    EXPECT_EQ(ControlColour(c.nestedLabel), 0x654321u);
}

TEST(Recolouring, AColourChangedBehindTheSchemesBackIsPutRight)
{
    // A control whose stored colour is the one asked for, but which shows another, gets the
    // colour again: what counts is the palette it paints with.
    const struct {
        const char* what;
        std::function<void(QWidget*)> change;
    } cases[] = {
        {"active", [](QWidget* w) {
             // The first three cases spoil one palette group each and leave the other two right,
             // so a test of a single group would miss two of them.
             QPalette pal = w->palette();
             pal.setColor(QPalette::Active, QPalette::Window, Qt::red);
             w->setPalette(pal);
         }},
        {"inactive", [](QWidget* w) {
             QPalette pal = w->palette();
             pal.setColor(QPalette::Inactive, QPalette::Window, Qt::red);
             w->setPalette(pal);
         }},
        {"disabled", [](QWidget* w) {
             QPalette pal = w->palette();
             pal.setColor(QPalette::Disabled, QPalette::Window, Qt::red);
             w->setPalette(pal);
         }},
        {"no fill", [](QWidget* w) { w->setAutoFillBackground(false); }},
        {"palette reset", [](QWidget* w) { w->setPalette(QPalette()); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QWidget window;
        auto* screen = new TPlainScreen(&window, &window, alClient);
        const TScreenContent c = Fill(screen);
        // Stores the colour that is asked for again below. The change then goes around
        // SetControlColour, so comparing stored colours alone would find nothing to do.
        SetControlColour(c.window, 0x123456);
        k.change(c.window);
        screen->ApplyRoleColour(crWindow, 0x123456);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(c.window->palette().color(g, QPalette::Window), ToQColor(0x123456)) << int(g);
        EXPECT_TRUE(c.window->autoFillBackground());
    }
}

TEST(Recolouring, ButtonColoursReachNestedButtonsButNotButtonsInButtons)
{
    QWidget window;
    auto* screen = new TPlainScreen(&window, &window, alClient);
    const TScreenContent c = Fill(screen);
    const TColour before = c.innerButton->DisplayDefault().Color();
    screen->SetButtonColours(SchemeColour(crButtonDefault), SchemeColour(crButtonDisabled),
                             SchemeColour(crButtonDown), SchemeColour(crButtonHover));
    for (TStateButton* b : {c.topButton, c.nestedButton}) {
        EXPECT_EQ(b->DisplayDefault().Color(), 0xD3D3D0u);
        EXPECT_EQ(b->DisplayDisabled().Color(), 0xD3D3D0u);
        EXPECT_EQ(b->DisplayDown().Color(), 0xC0C0C0u);
        EXPECT_EQ(b->DisplayHover().Color(), 0xE7E7E7u);
        EXPECT_EQ(b->Face()->Color(), 0xD3D3D0u);   // the look was re-applied
    }
    // This button sits on the face of topButton. The walk for button colours stops at a button,
    // whereas the walk for roles goes into it.
    EXPECT_EQ(c.innerButton->DisplayDefault().Color(), before);
}

TEST(ColourRoles, SchemeColoursAndCaptions)
{
    // Both tables are indexed by the role's number, so they also fix the order of the role
    // constants: a role inserted in the middle would shift the entries behind it.
    const TColour colours[] = {0xD3D3D0, 0xD3D3D0, 0xC0C0C0, 0xE7E7E7, 0xFFFFFF,
                               0xEADFD5, 0xC1A283, 0xE7E7E7, 0xF1FCFE};
    const char* captions[] = {"Button Default", "Button Disabled", "Button Down", "Button Hover", "Window",
                              "Field",          "Primary",         "Secondary",   "Tertiary"};
    for (int role = 0; role < ColourRoleCount; ++role) {
        EXPECT_EQ(SchemeColour(role), colours[role]) << role;
        EXPECT_EQ(RoleCaption(role), QString::fromLatin1(captions[role]));
    }
    QWidget w;
    EXPECT_EQ(ColourRole(&w), crNone);
}

// ---- screen switch ----

class AreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        area = new TTestArea(log, &window);
        one = new TTestScreen("one", log, area);
        two = new TTestScreen("two", log, area);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Declared before the window, so it is destroyed after the area and the screens, which hold
    // references to it.
    TLog log;
    QWidget window;
    TTestArea* area = nullptr;
    TTestScreen* one = nullptr;
    TTestScreen* two = nullptr;
};

TEST_F(AreaTest, FirstSwitchShowsWithoutHidingAnything)
{
    EXPECT_EQ(area->CurrentScreen(), nullptr);
    area->SetScreen(one);
    // BeforeScreenChange is tied to leaving a screen and is skipped when there is none.
    // AfterScreenChange runs in either case, with the lock held and before the new screen is
    // shown.
    EXPECT_EQ(log, (TLog{"After:1", "one.Show"}));
    EXPECT_EQ(area->CurrentScreen(), one);
    EXPECT_EQ(area->UpdateCount(), 0);
    EXPECT_EQ(area->children().last(), one);   // brought to the front
}

TEST_F(AreaTest, SwitchRunsInItsFixedOrderUnderTheLock)
{
    area->SetScreen(one);
    log.clear();
    area->SetScreen(two);
    EXPECT_EQ(log, (TLog{"one.Hide", "Before:1", "After:1", "two.Show"}));
    EXPECT_EQ(area->CurrentScreen(), two);
    EXPECT_EQ(area->children().last(), two);
    EXPECT_EQ(area->UpdateCount(), 0);
    EXPECT_TRUE(area->updatesEnabled());
}

TEST_F(AreaTest, SameScreenOrNoneDoesNothing)
{
    area->SetScreen(one);
    log.clear();
    TPaintCounter counter(area);
    area->SetScreen(one);
    // A null screen is ignored and does not clear the current one.
    area->SetScreen(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(counter.paints, 0);   // no lock was taken, so no redraw either
    EXPECT_EQ(area->CurrentScreen(), one);
}

TEST_F(AreaTest, AFailingShowLeavesTheNewScreenCurrentAndTheLockReleased)
{
    area->SetScreen(one);
    two->failShow = true;
    EXPECT_THROW(area->SetScreen(two), EAbort);
    // The new screen becomes current before its ShowFrame runs, and a failure does not bring the
    // old one back. The exception still reaches the caller, with the lock released on the way.
    EXPECT_EQ(area->CurrentScreen(), two);
    EXPECT_EQ(area->UpdateCount(), 0);
    EXPECT_TRUE(area->updatesEnabled());
    EXPECT_EQ(log.back(), "two.Show");
}

// ---- the painter ----

TEST(PainterLock, OnlyTheFirstWindowIsLockedUntilTheLastUnlock)
{
    QWidget a, b;
    auto& painter = static_cast<TPainter&>(Painter());
    EXPECT_EQ(&Painter(), &Painter());
    // Painter() returns the same object every time, so a depth left over from another test would
    // spoil the counts below.
    ASSERT_EQ(painter.Depth(), 0);
    painter.Lock(&a);
    // A nested lock only raises the depth; its window is not locked. Unlock takes no window for
    // that reason: the one locked first is released when the depth returns to 0.
    painter.Lock(&b);
    EXPECT_FALSE(a.updatesEnabled());
    EXPECT_TRUE(b.updatesEnabled());
    EXPECT_EQ(painter.LockedWindow(), &a);
    painter.Unlock();
    EXPECT_FALSE(a.updatesEnabled());
    painter.Unlock();
    EXPECT_TRUE(a.updatesEnabled());
    EXPECT_EQ(painter.Depth(), 0);
    painter.Unlock();   // nothing at depth 0
    EXPECT_EQ(painter.Depth(), 0);
    EXPECT_TRUE(b.updatesEnabled());
}

// ---- alignment ----

TEST(Alignment, LaterSiblingsFillWhatEarlierOnesLeft)
{
    QWidget parent;
    parent.resize(300, 200);
    auto make = [&](TAlign a, int w, int h) {
        auto* c = new QWidget;
        c->resize(w, h);
        SetAlign(c, a);   // before the parent, as the frames do it
        c->setParent(&parent);
        return c;
    };
    // Placing goes by alignment before order of creation. The tops take 20 + 30 and the bottom 19,
    // leaving y from 50 to 181, a height of 131. Left and right take 40 and 18 of that band, so
    // the client gets 300 - 58 = 242.
    QWidget* client = make(alClient, 10, 10);   // made first, still gets only what is left
    QWidget* top1 = make(alTop, 10, 20);
    QWidget* top2 = make(alTop, 10, 30);
    QWidget* bottom = make(alBottom, 10, 19);
    QWidget* left = make(alLeft, 40, 10);
    QWidget* right = make(alRight, 18, 10);
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 300, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 181, 300, 19));
    EXPECT_EQ(left->geometry(), QRect(0, 50, 40, 131));
    EXPECT_EQ(right->geometry(), QRect(282, 50, 18, 131));
    EXPECT_EQ(client->geometry(), QRect(40, 50, 242, 131));
    // A hidden child gives its room back; a resized parent re-places everyone.
    top2->hide();
    // The client moves up by top2's 30 pixels and grows from 131 to 161. The parent is not shown
    // yet, so a child loses its room by being hidden explicitly, not by merely being invisible.
    EXPECT_EQ(client->geometry(), QRect(40, 20, 242, 161));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    parent.resize(400, 200);
    // The new size of a top-level window may arrive through the event loop, so this check retries
    // until the client is 400 - 58 = 342 wide.
    QTRY_COMPARE(client->geometry(), QRect(40, 20, 342, 161));
    // Raising a child does not change its place in the order.
    top1->raise();
    // Raising moved top1 to the end of Qt's child list, so the order of placing cannot be read
    // from that list: top1 still has to come out above top2.
    top2->show();
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 400, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 400, 30));
}

TEST(Alignment, ChildrenSitInsideAPanelsBorder)
{
    TBufferPanel panel;   // a flat border of one pixel
    panel.resize(100, 50);
    auto* inner = new QWidget(&panel);
    SetAlign(inner, alClient);
    // One pixel of border on each side leaves 100 - 2 by 50 - 2. Removing the border has to
    // re-place the child at once, without a resize.
    EXPECT_EQ(inner->geometry(), QRect(1, 1, 98, 48));
    panel.SetBorderOuter(fsNone);
    EXPECT_EQ(inner->geometry(), QRect(0, 0, 100, 50));
}
