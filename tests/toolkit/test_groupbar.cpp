// The group bar driven with real mouse clicks: captions fold their own options, the owner may
// veto, options and right clicks reach the owner by row index.
#include "uqzGlobals.h"
#include "uqzWidgets.h"
#include "uqzGroupBar.h"
#include "support_picture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Row frames as a menu draws them: a caption band and an indented option, both reporting the
// left and right button released over them.
class TTestBarRow : public TGroupBarFrame {
public:
    TTestBarRow(QWidget* owner, bool caption) : TGroupBarFrame(owner), Caption(caption)
    {
        Label = new QLabel(this);
        Label->setGeometry(caption ? 8 : 24, 0, DesignWidth - 30, DesignHeight);
        // The label covers most of the row. Letting the mouse through makes the release arrive at
        // the row itself, which is where the event is fired.
        Label->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetControlColour(this, caption ? 0x7f4f2f : 0xf8f4f2);
        Label->setStyleSheet(caption ? QStringLiteral("color: white; font-weight: bold") : QStringLiteral("color: #223"));
        if (caption) {
            Arrow = new QLabel(QStringLiteral("\u25BE"), this);
            Arrow->setGeometry(DesignWidth - 20, 0, 14, DesignHeight);
            Arrow->setStyleSheet(QStringLiteral("color: white"));
            Arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    void SetCaption(const QString& Text) override { Label->setText(Text); }
    // Arrow is created for captions only, so this and ShowExpanded may be called on caption rows
    // alone.
    void ShowContracted(quint16) override { Arrow->setText(QStringLiteral("\u25B8")); }
    void ShowExpanded(quint16) override { Arrow->setText(QStringLiteral("\u25BE")); }

    bool Caption;
    QLabel* Label;
    QLabel* Arrow = nullptr;

protected:
    // A release outside the row cancels the click, as with a button. Buttons other than left and
    // right are ignored.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!rect().contains(e->position().toPoint()))
            return;
        if (e->button() == Qt::LeftButton)
            FireEvent(GroupBarEvent::Click);
        else if (e->button() == Qt::RightButton)
            FireEvent(GroupBarEvent::RightClick);
    }
};

struct TCaptionRow : TTestBarRow {
    explicit TCaptionRow(QWidget* owner) : TTestBarRow(owner, true) { ++Made; }
    // Counts the frames of this class over all bars. Being static it outlives a test, so SetUp
    // sets it back to zero.
    static inline int Made = 0;
};
struct TOptionRow : TTestBarRow {
    explicit TOptionRow(QWidget* owner) : TTestBarRow(owner, false) { ++Made; }
    static inline int Made = 0;
};

struct GroupBarTest : ::testing::Test {
    QWidget window;
    TVirtualGroupBar* bar = nullptr;
    // What the owner heard, in order: the kind of click and the row index.
    std::vector<std::pair<QString, int>> heard;

    void SetUp() override
    {
        TCaptionRow::Made = TOptionRow::Made = 0;
        window.resize(220, 400);
        bar = new TVirtualGroupBar(&window);
        bar->SetBorderOuter(TFrameStyleEx::fsNone);
        bar->setGeometry(0, 0, 189, 400);
        // Both classes must be set before Fill, since adding a row without a frame class throws.
        bar->CaptionFrameClass = TVirtualGroupBar::FrameClass<TCaptionRow>();
        bar->OptionFrameClass = TVirtualGroupBar::FrameClass<TOptionRow>();
        bar->OnOptionClick = [this](TVirtualGroupBar*, int i) { heard.emplace_back("option", i); };
        bar->OnRightClick = [this](TVirtualGroupBar*, int i) { heard.emplace_back("right", i); };
        Fill();
        window.show();
        // Simulated clicks need a window that is really on screen, so the set-up waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Gives eight rows: caption 0 with options 1 to 3, and caption 4 with options 5 to 7. The
    // tests use these indexes directly.
    void Fill()
    {
        bar->BeginUpdate();
        bar->AddCaption("Profile");
        for (const char* s : {"Overview", "History", "Details"})
            bar->AddOption(s);
        bar->AddCaption("Trade");
        for (const char* s : {"Favourites", "Search", "Shortlist"})
            bar->AddOption(s);
        bar->EndUpdate();
    }
    // Null while the row is folded away, which is how the tests recognise a hidden option.
    TVirtualFrame* FrameOf(int row) { return bar->GetItem(row).Frame; }
    void Click(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        TVirtualFrame* f = FrameOf(row);
        // A failed ASSERT leaves only this helper, so the calling test goes on without the click.
        ASSERT_TRUE(f) << row;
        QTest::mouseClick(f, button, {}, QPoint(40, 10));
    }
};

} // namespace

TEST_F(GroupBarTest, CaptionClickFoldsItsOwnOptions)
{
    ASSERT_TRUE(FrameOf(4));
    // Rows are 26 pixels high, and four of them stand above the second caption.
    EXPECT_EQ(FrameOf(4)->y(), 4 * 26);
    Click(0);
    for (int i : {1, 2, 3})
        EXPECT_FALSE(FrameOf(i)) << i;
    EXPECT_EQ(FrameOf(4)->y(), 26) << "the second caption moves up by the options' height";
    // Three rows are gone above, so row 5 lands at 52, row 6 at 78 and row 7 at 104.
    for (int i : {5, 6, 7})
        EXPECT_EQ(FrameOf(i)->y(), 26 * (i - 3)) << i;
    EXPECT_TRUE(bar->IsContracted(0, 0));
    EXPECT_FALSE(bar->IsContracted(4, 0));
    EXPECT_EQ(static_cast<TTestBarRow*>(FrameOf(0))->Arrow->text(), QStringLiteral("\u25B8"));
    // Folding is the bar's own work, so the option handler must not hear of it.
    EXPECT_TRUE(heard.empty());

    Click(0);
    EXPECT_FALSE(bar->IsContracted(0, 0));
    EXPECT_EQ(FrameOf(4)->y(), 4 * 26);
    EXPECT_EQ(FrameOf(2)->y(), 2 * 26);
    EXPECT_EQ(static_cast<TTestBarRow*>(FrameOf(0))->Arrow->text(), QStringLiteral("\u25BE"));
}

TEST_F(GroupBarTest, CaptionClickVetoKeepsOptions)
{
    std::vector<int> asked;
    // The handler answers through the reference: false keeps the options open.
    bar->OnCaptionClick = [&](TVirtualGroupBar*, int i, bool& allow) {
        asked.push_back(i);
        allow = false;
    };
    Click(4);
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_FALSE(bar->IsContracted(4, 0));
    EXPECT_TRUE(FrameOf(5));
}

TEST_F(GroupBarTest, OptionAndRightClicksReachTheOwnerByRow)
{
    Click(6);
    Click(6, Qt::RightButton);
    Click(4, Qt::RightButton);
    EXPECT_EQ(heard, (std::vector<std::pair<QString, int>>{{"option", 6}, {"right", 6}, {"right", 4}}));
    EXPECT_FALSE(bar->IsContracted(4, 0)) << "a right click folds nothing";
}

TEST_F(GroupBarTest, RefillReusesFramesAndTextsAreKept)
{
    // All eight rows take 208 of the 400 pixels, so each has its own frame: two captions and six
    // options.
    const int captions = TCaptionRow::Made, options = TOptionRow::Made;
    EXPECT_EQ(captions, 2);
    EXPECT_EQ(options, 6);
    // Clear keeps the frames for reuse, so the second fill must leave both counters unchanged.
    bar->Clear();
    Fill();
    EXPECT_EQ(TCaptionRow::Made, captions);
    EXPECT_EQ(TOptionRow::Made, options);
    // The text is checked both in the bar and on the reused frame's label, which has to be loaded
    // again.
    EXPECT_EQ(bar->Text(5), "Favourites");
    EXPECT_EQ(static_cast<TTestBarRow*>(FrameOf(5))->Label->text(), "Favourites");
}

TEST(GroupBar, RowWithoutAFrameClassFails)
{
    TVirtualGroupBar bar;
    // Only the caption class is set, so the first row succeeds and the option fails.
    bar.CaptionFrameClass = TVirtualGroupBar::FrameClass<TCaptionRow>();
    bar.AddCaption("One");
    try {
        bar.AddOption("Two");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A frame was not created in the OnCreateFrame event.");
    }
    // The failed add must leave no half-made row behind. Once the class is set below, the same
    // call works and gives the second row.
    EXPECT_EQ(bar.ItemCount(), 1);
    bar.OptionFrameClass = TVirtualGroupBar::FrameClass<TOptionRow>();
    bar.AddOption("Two");
    EXPECT_EQ(bar.ItemCount(), 2);
}

TEST_F(GroupBarTest, ScreenshotOfTheMenu)
{
    // Folds the second caption, so rows 0 to 4 remain in the picture.
    Click(4);
    QApplication::processEvents();
    const QString dir = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    const QImage shot = bar->grab().toImage();
    ASSERT_TRUE(shot.save(dir + "/groupbar_menu.png"));
    // Every row the bar shows paints its caption.
    int painted = 0;
    // The cast of a folded row's null frame gives null, so only rows with a frame on screen are
    // checked.
    for (int i = 0; i < bar->ItemCount(); ++i)
        if (auto* row = dynamic_cast<TTestBarRow*>(bar->GetItem(i).Frame); row && row->isVisible()) {
            EXPECT_GT(InkIn(shot, PlaceIn(bar, row->Label)), 5) << i;
            ++painted;
        }
    // Without this count the test would pass even if the loop had found no row to check.
    EXPECT_GT(painted, 2);
}
