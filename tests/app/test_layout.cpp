// Every member screen as the main window shows it at its design size and at its smallest: no
// control sticks out of the panel that holds it, no edit or drop-down lies under another
// control, and every edit shows its whole text.
#include "main_window.h"
#include "support_browser.h"

#include "uFormTools.h"
#include "uiAnalysis.h"
#include "uiBetDetail.h"
#include "uiCustomSearch.h"
#include "uiDiscovery.h"
#include "uiGrid.h"
#include "uiHistory.h"
#include "uiMember.h"
#include "uiMenuOption.h"
#include "uiODDialog.h"
#include "uiSearch.h"
#include "uiSearchRow.h"
#include "uqzControl.h"
#include "uqzGroupBar.h"
#include "uqzOLEControl.h"
#include "uqzStateButton.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A widget the member takes for one control: what lies inside it is its own business.
bool Composite(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const TStateButton*>(w) ||
           qobject_cast<const TCustomVirtualControl*>(w) || qobject_cast<const TEmbeddedWB*>(w);
}

// The controls the member sees inside Root, each once, composites without their insides.
void CollectControls(QWidget* root, std::vector<QWidget*>& out)
{
    for (QObject* o : root->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // A control of no size shows nothing, nor anything inside it.
        if (!w || w->isWindow() || !w->isVisible() || w->size().isEmpty())
            continue;
        out.push_back(w);
        if (!Composite(w))
            CollectControls(w, out);
    }
}

bool IsEdit(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

// Where the window shows the widget: its rectangle cut by every ancestor's.
QRect ShownRect(const QWidget* w)
{
    const QWidget* window = w->window();
    QRect r(w->mapTo(window, QPoint()), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        r &= QRect(p->mapTo(window, QPoint()), p->size());
    return r;
}

// Whether the member sees nothing of the widget: a panel stacked above it, or above one of
// its ancestors, covers all that the window would show of it.
bool Covered(const QWidget* w)
{
    const QRect shown = ShownRect(w);
    const QWidget* window = w->window();
    for (const QWidget* a = w; a && a != window; a = a->parentWidget()) {
        const QObjectList& siblings = a->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(a)) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings[i]);
            if (s && !s->isWindow() && s->isVisible() && s->autoFillBackground() &&
                QRect(s->mapTo(window, QPoint()), s->size()).contains(shown))
                return true;
        }
    }
    return false;
}

// The widget as a failure message names it: its path up from the nearest named ancestors.
QString Name(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QString n = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName();
        path = path.isEmpty() ? n : n + QLatin1Char('/') + path;
        if (!p->objectName().isEmpty() && p != w && path.count(QLatin1Char('/')) >= 2)
            break;
    }
    return path;
}

// The width a line edit has for its text, as it paints it.
int TextRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
    return r.width() - 2 * 2;   // the line edit's own margin each side
}

// The width a drop-down has for the text of its item.
int TextRoom(const QComboBox* c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    return c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
}

// What a walk over the controls of Root found: how many controls and edits it saw, and what is
// wrong with them as the window shows them, one line each.
struct TLayoutWalk {
    int controls = 0;
    int edits = 0;
    QStringList faults;
};

TLayoutWalk WalkLayout(QWidget* root)
{
    TLayoutWalk walk;
    QStringList& faults = walk.faults;
    std::vector<QWidget*> controls;
    CollectControls(root, controls);
    walk.controls = int(controls.size());
    for (QWidget* c : controls) {
        const QRect inParent = c->parentWidget()->rect();
        // A page is framed by a panel of its own size, which cuts the browser to the page.
        if (qobject_cast<const TEmbeddedWB*>(c))
            continue;
        if (!inParent.contains(c->geometry()))
            faults << QStringLiteral("%1 at (%2, %3) %4 x %5 sticks out of its parent (%6 x %7)")
                          .arg(Name(c))
                          .arg(c->x())
                          .arg(c->y())
                          .arg(c->width())
                          .arg(c->height())
                          .arg(inParent.width())
                          .arg(inParent.height());
    }
    for (QWidget* e : controls) {
        if (!IsEdit(e))
            continue;
        ++walk.edits;
        const QRect shown = ShownRect(e);
        for (QWidget* c : controls) {
            if (c == e || c->isAncestorOf(e) || e->isAncestorOf(c) || Covered(c))
                continue;
            if (shown.intersects(ShownRect(c)))
                faults << QStringLiteral("%1 lies under %2").arg(Name(e), Name(c));
        }
        QString text;
        int room = 0;
        if (auto* combo = qobject_cast<QComboBox*>(e)) {
            text = combo->currentText();
            room = TextRoom(combo);
        } else {
            auto* line = qobject_cast<QLineEdit*>(e);
            if (!line)
                line = e->findChild<QLineEdit*>();
            if (!line)
                continue;
            text = line->displayText();
            room = TextRoom(line);
        }
        const int need = e->fontMetrics().horizontalAdvance(text);
        if (need > room)
            faults << QStringLiteral("%1 shows \"%2\" (%3 px) in %4 px").arg(Name(e), text).arg(need).arg(room);
    }
    return walk;
}

class LayoutTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LogInOnTheWindow(form.get()));
        member = form->ClientFrame->MemberArea;
        member->menuScreens->Expand(member->MenuIndex(TMenuEntry::Performance), 0, false);
    }
    void Open(TMenuEntry entry) { OpenFromTheMenu(member, entry); }
    // The first row of the list chosen, as the member clicks it.
    void SelectFirstRow()
    {
        TVirtualGrid* rows = member->Grid->gdMain;
        ASSERT_GT(rows->ItemCount(), 0);
        rows->SetSelected(rows->TopIndex());
        QApplication::processEvents();
    }

    TfmeMember* member = nullptr;
};

}  // namespace

TEST_F(LayoutTest, EveryScreenFitsItsPanelsAtTheDesignAndTheSmallestSize)
{
    struct TView {
        const char* name;
        TMenuEntry entry;
        std::function<void()> then;   // what the member does on the screen first
    };
    const TView views[] = {
        {"Overview", TMenuEntry::Overview, nullptr},
        {"Overview with a bet", TMenuEntry::Overview, [this] { SelectFirstRow(); }},
        {"History", TMenuEntry::History, nullptr},
        {"History with a bet", TMenuEntry::History,
         [this] {
             ClickWidget(static_cast<TfmeHistory*>(member->Screen(TMemberScreen::History))->bnShow);
             SelectFirstRow();
         }},
        {"Details", TMenuEntry::Details, nullptr},
        {"Favourites", TMenuEntry::Favourites, nullptr},
        {"Search", TMenuEntry::Search, nullptr},
        {"Search with results", TMenuEntry::Search,
         [this] { ClickWidget(static_cast<TfmeSearch*>(member->Screen(TMemberScreen::Search))->bnSearch); }},
        {"Shortlist", TMenuEntry::Shortlist, nullptr},
        {"Shortlist with a bet", TMenuEntry::Shortlist, [this] { SelectFirstRow(); }},
        {"Finalized", TMenuEntry::Finalized, nullptr},
        {"Finalized with a bet", TMenuEntry::Finalized, [this] { SelectFirstRow(); }},
        {"Analysis", TMenuEntry::Analysis, nullptr},
        {"Analysis with a result", TMenuEntry::Analysis,
         [this] { ClickWidget(static_cast<TfmeAnalysis*>(member->Screen(TMemberScreen::Analysis))->bnShow); }},
        {"Remuneration", TMenuEntry::Remuneration, nullptr},
    };
    const struct {
        const char* name;
        QSize size;
    } sizes[] = {{"design", TfrmMain::DesignClient}, {"smallest", TfrmMain::DesignMinimum}};
    for (const auto& size : sizes) {
        form->resize(size.size);
        QApplication::processEvents();
        for (const TView& view : views) {
            SCOPED_TRACE(QStringLiteral("%1 at the %2 size").arg(QLatin1String(view.name), QLatin1String(size.name)).toStdString());
            ASSERT_NO_FATAL_FAILURE(Open(view.entry));
            if (view.then) {
                ASSERT_NO_FATAL_FAILURE(view.then());
            }
            QApplication::processEvents();
            const TLayoutWalk walk = WalkLayout(member);
            EXPECT_GE(walk.controls, 20);
            EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        }
    }
}

namespace {

// Whether Upper is stacked above Lower, both children of one window: where they meet, the
// window shows Upper.
bool StackedAbove(const QWidget* upper, const QWidget* lower)
{
    const QObjectList& children = upper->parentWidget()->children();
    return children.indexOf(const_cast<QWidget*>(upper)) > children.indexOf(const_cast<QWidget*>(lower));
}

}  // namespace

TEST_F(LayoutTest, OddsDiscoveryFromEveryListHasTheDialogsFrameAboveItAndFitsIt)
{
    const struct {
        TMenuEntry entry;
        TMemberScreen screen;
    } openers[] = {{TMenuEntry::Search, TMemberScreen::Search},
                   {TMenuEntry::Shortlist, TMemberScreen::Shortlist},
                   {TMenuEntry::Finalized, TMemberScreen::Finalized}};
    for (const auto& opener : openers) {
        SCOPED_TRACE(int(opener.screen));
        ASSERT_NO_FATAL_FAILURE(Open(opener.entry));
        TClientScreen* screen = member->Screen(opener.screen);
        if (auto* search = dynamic_cast<TfmeSearch*>(screen))
            ClickWidget(search->bnSearch);
        // The row's examine button, as the member clicks it.
        TVirtualGrid* rows = member->Grid->gdMain;
        ASSERT_GT(rows->ItemCount(), 0);
        QWidget* row = rows->GetItem(rows->TopIndex()).Frame;
        ASSERT_NE(row, nullptr);
        TStateButton* examine = nullptr;
        for (TStateButton* b : row->findChildren<TStateButton*>())
            if (HelpKeyword(b) == QLatin1String("Odds Discovery"))
                examine = b;
        ASSERT_NE(examine, nullptr);
        ClickWidget(examine);
        QApplication::processEvents();
        TODDialog* dialog = nullptr;
        if (auto* search = dynamic_cast<TCustomSearch*>(screen))
            dialog = search->Dialog;
        else if (auto* bets = dynamic_cast<TfmeBetScreen*>(screen))
            dialog = bets->Dialog;
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->DiscoveryScreen, nullptr);
        ASSERT_TRUE(dialog->isVisible());

        // The skin's frame and caption buttons above the screen it holds.
        const std::pair<const char*, QWidget*> skin[] = {
            {"pnlStatus", dialog->pnlStatus},   {"pnlBottom", dialog->pnlBottom},   {"pnlBar", dialog->pnlBar},
            {"pnlTop", dialog->pnlTop},         {"bnMinimize", dialog->bnMinimize}, {"bnMaximize", dialog->bnMaximize},
            {"bnClose", dialog->bnClose}};
        for (const auto& [name, part] : skin)
            EXPECT_TRUE(StackedAbove(part, dialog->DiscoveryScreen)) << name;

        // At the design size (that of its client area within the skin's frame) and its least.
        const QSize frame(dialog->pnlLeft->width() + dialog->pnlRight->width(),
                          dialog->pnlTop->height() + dialog->pnlBar->height() + dialog->pnlStatus->height() +
                              dialog->pnlBottom->height());
        for (const QSize size : {TODDialog::ClientSize + frame, TODDialog::MinSize}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
            dialog->resize(size);
            // Dates as the member types them into the axis bounds.
            dialog->DiscoveryScreen->dtDateLow->setDate(QDate(2026, 12, 28));
            dialog->DiscoveryScreen->dtDateHigh->setDate(QDate(2027, 1, 30));
            QApplication::processEvents();
            const TLayoutWalk walk = WalkLayout(dialog->DiscoveryScreen);
            EXPECT_GE(walk.edits, 4);
            EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
        }
        dialog->close();
    }
}
