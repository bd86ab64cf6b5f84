/*
 * Drives one TSearch request from what the member enters and ticks. Showing the screen rebuilds
 * the competition tree from the request and loads the criteria into the controls; PrepareSearch
 * copies ticks, sort order and criteria back, and LoadList then fetches a page. The short
 * overrides at the end hand the base class the request's fields, so the request is the state that
 * all the steps share. Hiding the screen stores the criteria but not the ticks, and strips the
 * tree of its keys.
 */
#include "uiSearch.h"

#include "uiGrid.h"
#include "uiGridRules.h"
#include "uiScreenParts.h"
#include "uiTeamRow.h"
#include "uqzDates.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int TreeIndent = 16;
}

TfmeSearch::TfmeSearch(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                       TOwnerEvent OwnerEvent)
    : TCustomSearch(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    setObjectName(QStringLiteral("fmeSearch"));
    // Search() casts Request to TSearch without a check, so Request must hold a TSearch for as
    // long as the screen lives.
    Request = std::make_unique<TSearch>(ProxyNotify());

    for (QWidget* w : {static_cast<QWidget*>(pnlSelection), static_cast<QWidget*>(lblSelection)})
        SetHelpKeyword(w, QStringLiteral("Selection"));
    ctSelection = new QTreeWidget(pnlSelection);
    ctSelection->setObjectName(QStringLiteral("ctSelection"));
    ctSelection->setHeaderHidden(true);
    ctSelection->setIndentation(TreeIndent);
    ctSelection->setRootIsDecorated(true);
    ctSelection->setSelectionBehavior(QAbstractItemView::SelectRows);
    ctSelection->setFrameShape(QFrame::NoFrame);
    ctSelection->setUniformRowHeights(true);
    SetColourRole(ctSelection, crWindow);
    SetHelpKeyword(ctSelection, QStringLiteral("Selection Tree"));
    WatchControl(ctSelection);
    // An item view receives its mouse events on the viewport, not on the view itself, so the
    // filter is needed there too.
    ctSelection->viewport()->installEventFilter(this);

    lblSearchName = new TLabel(QStringLiteral("Name"), pnlControl);
    edFavourite = new QLineEdit(pnlControl);
    edFavourite->setObjectName(QStringLiteral("edFavourite"));
    SetColourRole(edFavourite, crField);
    bnSave = new TStateButton(pnlControl);
    bnSave->setObjectName(QStringLiteral("bnSave"));
    bnSave->SetCaption(QStringLiteral("Save"));
    bnSave->SetBorderSides(AllSides);
    bnSave->DisplayDefault().SetBorderStyle(fsFlat);
    // Takes the size of bnSearch, which must have its final size by now; PlaceControls reads this
    // size back to place the button.
    bnSave->setFixedSize(bnSearch->size());
    for (QWidget* w : {static_cast<QWidget*>(lblSearchName), static_cast<QWidget*>(edFavourite)}) {
        SetHelpKeyword(w, QStringLiteral("Search Name"));
        WatchControl(w);
    }
    SetHelpKeyword(bnSave, QStringLiteral("Save Search"));
    bnSave->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            Guarded([this] { SaveClick(); });
        else if (Button == Qt::RightButton)
            Fire(this->OwnerEvent, bnSave, TOwnerCode::Help);
    };
    ThemeControls();
    PlaceControls();
}

TfmeSearch::~TfmeSearch() = default;

void TfmeSearch::GetTitle(QString& Title)
{
    Title = QStringLiteral("Search");
}

void TfmeSearch::PlaceControls()
{
    TCustomSearch::PlaceControls();
    // Of the control pointers declared in this class only ctSelection starts as null, so it stands
    // for the rest: a layout asked for before the tree exists ends here.
    if (!ctSelection)
        return;
    ctSelection->setGeometry(0, 20, pnlSelection->width() - 1, std::max(0, pnlSelection->height() - 20));
    const int top = (pnlControl->height() - bnSave->height()) / 2;
    bnSave->move(pnlSelection->width() - bnSave->width(), top);
    lblSearchName->setGeometry(6, top + 3, 36, 17);
    // The edit takes what is left between its label and the button, less a gap of 5. With a panel
    // 300 wide and a button of 70, it gets 181 and ends at 225, and the button starts at 230.
    edFavourite->setGeometry(44, top + 1, std::max(0, pnlSelection->width() - 44 - bnSave->width() - 5), 21);
}

// ---- showing and hiding ----

void TfmeSearch::ShowFrame()
{
    TCustomSearch::ShowFrame();
    BuildSelectionTree();
    LoadCriteria();
    FocusStart();
    edFavourite->clear();
}

void TfmeSearch::HideFrame()
{
    // Only the criteria are kept. The ticks go into the request in PrepareSearch alone, and the
    // next ShowFrame builds a tree with nothing ticked.
    ReadCriteria();
    FreeTreeData();
    Grid->Reset();
    TCustomSearch::HideFrame();
}

void TfmeSearch::SetupGrid()
{
    Grid->Mode = GridMode::Search;
    TCustomSearch::SetupGrid();
}

// ---- the selection tree ----

void TfmeSearch::BuildSelectionTree()
{
    // Cleared before the test for no rows, so that an empty table leaves an empty tree and not the
    // previous one.
    ctSelection->clear();
    TStringMultiArray rows;
    TSplice::Unpack(Search().SelectionTree, rows);
    if (rows.isEmpty())
        return;
    AddTreeRows(rows);
    for (int i = 0; i < ctSelection->topLevelItemCount(); ++i)
        ctSelection->topLevelItem(i)->setExpanded(true);
    ctSelection->scrollToItem(ctSelection->topLevelItem(0));
}

void TfmeSearch::AddTreeRows(const TStringMultiArray& Rows)
{
    // The node last added at each level; a row may go at most one level below the row before.
    std::vector<QTreeWidgetItem*> last;
    for (qsizetype i = 0; i < Rows.size(); ++i) {
        const TStringArray& row = Rows[i];
        int level = i == 0 ? 0 : GridRules::IntOrZero(GridRules::Field(row, 1));
        // Brings any level into the range that has a parent. Levels 0, 1, 2, 1 put the fourth row
        // under the first; a level of 5 straight after a level 0 becomes 1, and a negative one
        // becomes 0.
        level = std::clamp(level, 0, int(last.size()));
        auto* node = level == 0 ? new QTreeWidgetItem(ctSelection) : new QTreeWidgetItem(last[level - 1]);
        node->setText(0, QStringLiteral(" ") + GridRules::Text(row, 0));
        node->setData(0, KeyRole, GridRules::Field(row, 2));
        // With the automatic tristate, ticking a parent ticks its children, and a parent whose
        // children differ shows as partially ticked.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        // Drops the deeper nodes of the branch just left, so that a later row cannot be hung under
        // them.
        last.resize(level + 1);
        last[level] = node;
    }
}

QByteArray TfmeSearch::PackSelection() const
{
    QByteArray keys;
    int count = 0;
    for (QTreeWidgetItemIterator it(ctSelection); *it; ++it) {
        // A partially ticked parent does not count, and only its ticked descendants are sent. A
        // fully ticked parent sends its own key as well as theirs.
        if ((*it)->checkState(0) == Qt::Checked) {
            TSplice::AppendField(keys, (*it)->data(0, KeyRole).toByteArray());
            ++count;
        }
    }
    // Written after the walk, as the count is known only then; with nothing ticked it is a table
    // of no rows.
    TSplice::WriteHeader(keys, count, 1);
    return keys;
}

// Empties the keys but leaves the nodes and their ticks, so PackSelection must not be relied on
// between this and the next BuildSelectionTree.
void TfmeSearch::FreeTreeData()
{
    for (QTreeWidgetItemIterator it(ctSelection); *it; ++it)
        (*it)->setData(0, KeyRole, QVariant());
}

// ---- criteria ----

void TfmeSearch::LoadCriteria()
{
    const TSearch& s = Search();
    Grid->SortIndex = s.SortIndex;
    edRecords->setValue(s.RecordsPerPage);
    // The start is today at each load, whatever was searched last; the end date does come from the
    // request.
    dtStart->setDate(Today());
    SetDateText(dtEnd, s.EndDate);
    ShowOddsAndBetType(s);
}

void TfmeSearch::ReadCriteria()
{
    ReadCriteriaInto(Search());
    // Reads through the helper that limits the value, so a 0 in the edit becomes 1 both in the
    // request and on the screen.
    Search().RecordsPerPage = RecordsPerPageIn(edRecords);
}

void TfmeSearch::PrepareSearch()
{
    // A refresh repeats the search with the criteria already in the request; what the member has
    // changed since waits for the next search.
    if (InRefresh)
        return;
    // Comes before the first write to the request. No result is tested here, so only an exception
    // stops the steps below, and the request then keeps its former criteria.
    ValidateCriteria();
    TSearch& s = Search();
    s.SortIndex = Grid->SortIndex;
    s.Selection = PackSelection();
    ReadCriteria();
}

void TfmeSearch::SetRecordID(int ID)
{
    // During a refresh the request keeps the record it had.
    if (!InRefresh)
        Search().RecordID = ID;
}

// ---- requests ----

void TfmeSearch::LoadList()
{
    Search().PageAction = Grid->PageAction;
    Search().GetPage();
}

void TfmeSearch::ToggleShortlist()
{
    ToggleShortlistOf(Search());
}

void TfmeSearch::ShowRowLogos(TfmeTeamRow* Row)
{
    ShowTeamLogosOf(Row, Search());
}

void TfmeSearch::SaveClick()
{
    // Without a name nothing is sent and no message appears.
    if (edFavourite->text().isEmpty())
        return;
    RunRequest([this] { SaveAsFavourite(); });
}

void TfmeSearch::SaveAsFavourite()
{
    // Copies the controls into the request first, so the favourite is saved from the criteria and
    // ticks on the screen, even if they were never searched with.
    PrepareSearch();
    TSearch& s = Search();
    s.FavouriteName = edFavourite->text();
    s.SaveAsFavourite();
    // After a failure the name stays in the edit, ready for another try.
    if (!CheckResultOf(s))
        return;
    edFavourite->clear();
    SetStatusText(QStringLiteral("Your new search has been saved."));
}

bool TfmeSearch::EnterPressed(QObject* Control)
{
    // Enter in the name edit counts as a click on Save, and is used up even when the name is
    // empty. Other controls keep the base class's handling.
    if (Control == edFavourite) {
        Guarded([this] { SaveClick(); });
        return true;
    }
    return TCustomSearch::EnterPressed(Control);
}

// ---- the request's fields ----

bool TfmeSearch::Backing() { return Search().Backing == 1; }
int TfmeSearch::RowCount() { return Search().Count; }
int TfmeSearch::FirstRecord() { return Search().FirstRecord; }
int TfmeSearch::RequestSortIndex() { return Search().SortIndex; }
int TfmeSearch::RecordCount() { return Search().TotalRecords; }
QByteArray TfmeSearch::GridData() { return Search().Grid; }
int TfmeSearch::RequestRecordID() { return Search().RecordID; }

bool TfmeSearch::CheckResult()
{
    return CheckResultOf(Search());
}
