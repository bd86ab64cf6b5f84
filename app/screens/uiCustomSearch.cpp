/*
 * Builds the form of a search screen (dates, bet type, odds, records per page) and shows the rows
 * a search brings back in a grid it is handed. ShowFrame takes over the grid's callback. A search,
 * a page change or a refresh then goes through RunRequest to ReloadGrid, which loads the list and
 * lets FillGrid rebuild the rows once the result is good. Expanded rows and the selected record
 * are carried across a rebuild by record id, because row indexes change. GridEvent routes what the
 * rows report, including the odds discovery dialogs, and one event filter handles help clicks,
 * Enter and leaving a date.
 */
#include "uiCustomSearch.h"

#include "uiDiscovery.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiGridRules.h"
#include "uiODDialog.h"
#include "uiScreenParts.h"
#include "uiSearchHeader.h"
#include "uiSearchRow.h"
#include "uiTeamRow.h"
#include "uqzDates.h"
#include "uqzGlobals.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QAbstractScrollArea>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace {
// The starting size; PlaceControls works out the layout again from the real width at every resize.
constexpr int DesignWidth = 580;
constexpr int DesignHeight = 206;
constexpr int ControlHeight = 36;
constexpr int HeadingHeight = 20;
constexpr int FieldHeight = 21;
constexpr int LabelColumn = 76;   // the odds edits start after this
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int CascadeStepX = 9;
constexpr int CascadeStepY = 26;
// With steps of 9 from 0, six dialogs open at 0, 9 and so on up to 45; the next step gives 54,
// past this limit, and the cascade starts again at the corner.
constexpr int CascadeLimitX = 50;

QLabel* MakeLabel(QWidget* parent, const QString& caption)
{
    auto* label = new TLabel(caption, parent);
    label->setAutoFillBackground(false);
    return label;
}

TBufferPanel* MakePanel(QWidget* parent, const char* name, int role)
{
    auto* panel = new TBufferPanel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->SetBorderOuter(fsNone);
    SetColourRole(panel, role);
    panel->SetColor(SchemeColour(role));
    return panel;
}

QLabel* MakeHeading(QWidget* parent, const QString& caption)
{
    auto* label = MakeLabel(parent, caption);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

TStateButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new TStateButton(parent);
    button->setObjectName(QLatin1String(name));
    button->SetCaption(caption);
    button->SetBorderSides(AllSides);
    button->DisplayDefault().SetBorderStyle(fsFlat);
    return button;
}

// Data is untyped, so the cast holds only for items whose Data is a TStringArray or null. The
// result may be null, and the callers here test for it. The array is not theirs to delete.
TStringArray* RowOf(const TVirtualItem& Item)
{
    return static_cast<TStringArray*>(Item.Data);
}

// Whether a top-level row has team details of the group (1 home, 2 away) under it.
bool HasTeamGroup(const TVirtualItem& Item, int Group)
{
    // An item without data counts as having no team details, so the expansion of such a row is
    // neither asked for nor remembered.
    const TStringArray* row = RowOf(Item);
    return row && GridRules::HasTeam(Item.TypeID, *row, Group);
}

// Qt marks the keypad's Enter with KeypadModifier, so that flag is masked out before the test.
// Enter with Shift, Ctrl or Alt does not count and goes on to the control.
bool IsEnter(const QKeyEvent* Event)
{
    return (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
           && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
}  // namespace

// ---- TCustomSearch ----

TCustomSearch::TCustomSearch(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                             TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    BuildControls();
}

TCustomSearch::~TCustomSearch() = default;

// Makes every control once, from the constructor. The order matters at the end: help keywords are
// set first, since they decide which controls are watched, and PlaceControls comes last because it
// uses nearly all of the controls.
void TCustomSearch::BuildControls()
{
    resize(DesignWidth, DesignHeight);

    pnlControl = MakePanel(this, "pnlControl", crWindow);
    pnlControl->setFixedHeight(ControlHeight);
    pnlControl->SetBorderOuter(fsFlat);
    pnlControl->SetBorderSides(sdTop);
    SetAlign(pnlControl, alBottom);
    SetHelpKeyword(pnlControl, QStringLiteral("Control Bar"));
    lblRecords = MakeLabel(pnlControl, QStringLiteral("Records"));
    edRecords = new QSpinBox(pnlControl);
    edRecords->setObjectName(QStringLiteral("edRecords"));
    // Wider than a page may be: what the member types is brought into range before a search.
    edRecords->setRange(0, 99999);
    edRecords->setValue(10);
    edRecords->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edRecords->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edRecords->setGroupSeparatorShown(true);
    edRecords->setLocale(QLocale::c());
    SetColourRole(edRecords, crField);
    bnSearch = MakeButton(pnlControl, "bnSearch", QStringLiteral("Search"));
    bnSearch->setFixedSize(ButtonWidth, ButtonHeight);
    for (QWidget* w : {static_cast<QWidget*>(lblRecords), static_cast<QWidget*>(edRecords)})
        SetHelpKeyword(w, QStringLiteral("Records Field"));
    SetHelpKeyword(bnSearch, QStringLiteral("Search Button"));
    // State buttons report releases here and not through eventFilter, so the right-click help has
    // to be fired by hand. The left click runs under Guarded, as the Enter key's search does.
    bnSearch->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            Guarded([this] { SearchClick(); });
        else if (Button == Qt::RightButton)
            Fire(OwnerEvent, bnSearch, TOwnerCode::Help);
    };

    pnlSearch = MakePanel(this, "pnlSearch", crWindow);
    SetAlign(pnlSearch, alClient);

    pnlSelection = MakePanel(pnlSearch, "pnlSelection", crWindow);
    pnlSelection->SetBorderOuter(fsFlat);
    pnlSelection->SetBorderSides(sdRight);
    pnlSelection->resize(DesignWidth / 2, pnlSelection->height());
    SetAlign(pnlSelection, alLeft);
    lblSelection = MakeHeading(pnlSelection, QStringLiteral("Selection"));
    lblSelection->setGeometry(6, 0, 120, HeadingHeight);
    bnSelectionPrior = MakeButton(pnlSelection, "bnSelectionPrior", QStringLiteral("<"));
    bnSelectionNext = MakeButton(pnlSelection, "bnSelectionNext", QStringLiteral(" >"));
    for (TStateButton* b : {bnSelectionPrior, bnSelectionNext}) {
        b->setFixedSize(18, 16);
        b->SetRepeatInitial(200);
        b->SetRepeatDelay(50);
        b->setVisible(false);
        // The button is captured by value, so each handler names its own button as the sender. A
        // left click does nothing in this handler.
        b->OnMouseUp = [this, b](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
            if (Button == Qt::RightButton)
                Fire(OwnerEvent, b, TOwnerCode::Help);
        };
    }

    pnlFilters = MakePanel(pnlSearch, "pnlFilters", crSecondary);
    SetAlign(pnlFilters, alClient);
    SetHelpKeyword(pnlFilters, QStringLiteral("Filters Panel"));
    lblFilters = MakeHeading(pnlFilters, QStringLiteral("Filters"));
    SetHelpKeyword(lblFilters, QStringLiteral("Filters Panel"));

    // The minimum lets a date before today be typed; ValidateCriteria raises it to today when the
    // field loses focus, not while the member is still typing.
    auto makeDate = [this](const char* name, const char* keyword) {
        auto* edit = new QDateEdit(pnlFilters);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        edit->setCalendarPopup(false);
        edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setDate(Today());
        SetColourRole(edit, crField);
        SetHelpKeyword(edit, QLatin1String(keyword));
        return edit;
    };
    lblDates = MakeLabel(pnlFilters, QStringLiteral("Dates"));
    lblFrom = MakeLabel(pnlFilters, QStringLiteral("From"));
    lblTo = MakeLabel(pnlFilters, QStringLiteral("To"));
    dtStart = makeDate("dtStart", "Date From Filter");
    dtEnd = makeDate("dtEnd", "Date To Filter");
    SetHelpKeyword(lblDates, QStringLiteral("Date From Filter"));
    for (QLabel* l : {lblFrom, lblTo})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetHelpKeyword(lblFrom, QStringLiteral("Date From Filter"));
    SetHelpKeyword(lblTo, QStringLiteral("Date To Filter"));

    lblBetType = MakeLabel(pnlFilters, QStringLiteral("Bet Type"));
    // The radio buttons carry no text of their own: the captions are separate labels, whose left
    // clicks eventFilter turns into a check. Both buttons share one parent, so Qt makes them
    // exclusive and checking one clears the other.
    rbBacking = new QRadioButton(pnlFilters);
    rbBacking->setObjectName(QStringLiteral("rbBacking"));
    rbLaying = new QRadioButton(pnlFilters);
    rbLaying->setObjectName(QStringLiteral("rbLaying"));
    lblBacking = MakeLabel(pnlFilters, QStringLiteral("Backing"));
    lblLaying = MakeLabel(pnlFilters, QStringLiteral("Laying"));
    rbBacking->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(lblBetType), static_cast<QWidget*>(rbBacking),
                       static_cast<QWidget*>(rbLaying), static_cast<QWidget*>(lblBacking),
                       static_cast<QWidget*>(lblLaying)})
        SetHelpKeyword(w, QStringLiteral("Bet Type Filter"));

    lblOdds = MakeLabel(pnlFilters, QStringLiteral("Odds"));
    lblBackLow = MakeLabel(pnlFilters, QStringLiteral("Low"));
    lblBackHigh = MakeLabel(pnlFilters, QStringLiteral("High"));
    lblOdds1 = MakeLabel(pnlFilters, QStringLiteral("1"));
    lblOddsX = MakeLabel(pnlFilters, QStringLiteral("x"));
    lblOdds2 = MakeLabel(pnlFilters, QStringLiteral("2"));
    auto makeOdds = [this](const char* name, double value) {
        auto* edit = new TOddsEdit(pnlFilters);
        edit->setObjectName(QLatin1String(name));
        edit->setValue(value);
        SetColourRole(edit, crField);
        SetHelpKeyword(edit, QStringLiteral("Odds Filters"));
        return edit;
    };
    edOddsLow1 = makeOdds("edOddsLow1", 0);
    edOddsHigh1 = makeOdds("edOddsHigh1", 1000);
    edOddsLowX = makeOdds("edOddsLowX", 0);
    edOddsHighX = makeOdds("edOddsHighX", 1000);
    edOddsLow2 = makeOdds("edOddsLow2", 0);
    edOddsHigh2 = makeOdds("edOddsHigh2", 1000);
    for (QLabel* l : {lblOdds, lblBackLow, lblBackHigh, lblOdds1, lblOddsX, lblOdds2})
        SetHelpKeyword(l, QStringLiteral("Odds Filters"));

    // Picks up the controls that exist and have a help keyword at this moment. A control made
    // later, or given its keyword later, needs its own WatchControl call to get right-click help
    // and Enter handling.
    for (QWidget* w : findChildren<QWidget*>())
        if (!HelpKeyword(w).isEmpty())
            WatchControl(w);
    // The screens name these after their own selection.
    for (QWidget* w : {static_cast<QWidget*>(pnlSelection), static_cast<QWidget*>(lblSelection),
                       static_cast<QWidget*>(bnSelectionPrior), static_cast<QWidget*>(bnSelectionNext)})
        WatchControl(w);
    ThemeControls();
    PlaceControls();
}

// Routes a control's events through eventFilter. Calling it again for the same control leaves one
// filter installed, since Qt moves a repeated filter and does not add a second.
void TCustomSearch::WatchControl(QWidget* Control)
{
    Control->installEventFilter(this);
    // The line edit inside a spin or date edit takes the keys and the mouse.
    if (qobject_cast<QAbstractSpinBox*>(Control))
        if (auto* inner = Control->findChild<QLineEdit*>())
            inner->installEventFilter(this);
}

void TCustomSearch::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    PlaceControls();
}

// Lays everything out from the current width, so the controls must exist before it runs. At 580
// wide the filters get 290, each odds column is (290 - 76) / 2 = 107, and the columns start at 70
// and 179, ending at 286.
void TCustomSearch::PlaceControls()
{
    const int W = width();
    pnlSelection->resize(W / 2, pnlSelection->height());
    // The selection panel has just changed width, so its neighbour must be aligned again to take
    // up what is left.
    Realign(pnlSearch);
    // The filters side takes the odd pixel: a width of 581 splits into 290 and 291.
    const int filters = W / 2 + W % 2;
    // The floor of 20 keeps the widths taken from it positive in a very narrow frame; the caption
    // labels below are oddsWidth - 18 wide.
    const int oddsWidth = std::max(20, (filters - LabelColumn) / 2);
    const int colA = LabelColumn - 6;
    const int colB = colA + oddsWidth + 2;

    lblFilters->setGeometry(6, 0, filters - 12, HeadingHeight);
    bnSelectionNext->move(pnlSelection->width() - bnSelectionNext->width() - 4, 2);
    bnSelectionPrior->move(bnSelectionNext->x() - bnSelectionPrior->width() - 2, 2);

    // A date does not fit an odds column: under the heading each has a row of its own across
    // both columns, its label before it.
    int y = HeadingHeight + 4;
    lblDates->setGeometry(6, y, 60, FieldHeight - 4);
    y += 17;
    // Two odds columns and the gap of 2 between them, so the dates end flush with the High column.
    const int dateWidth = 2 * oddsWidth + 2;
    lblFrom->setGeometry(6, y + 2, colA - 10, FieldHeight - 4);
    dtStart->setGeometry(colA, y, dateWidth, FieldHeight);
    y += 23;
    lblTo->setGeometry(6, y + 2, colA - 10, FieldHeight - 4);
    dtEnd->setGeometry(colA, y, dateWidth, FieldHeight);

    y += 25;
    lblBetType->setGeometry(6, y + 2, 60, FieldHeight - 4);
    rbBacking->setGeometry(colA, y + 2, 16, FieldHeight - 4);
    lblBacking->setGeometry(colA + 18, y + 2, oddsWidth - 18, FieldHeight - 4);
    rbLaying->setGeometry(colB, y + 2, 16, FieldHeight - 4);
    lblLaying->setGeometry(colB + 18, y + 2, oddsWidth - 18, FieldHeight - 4);

    y += 23;
    lblOdds->setGeometry(6, y, 40, FieldHeight - 4);
    lblBackLow->setGeometry(colA, y, oddsWidth, FieldHeight - 4);
    lblBackHigh->setGeometry(colB, y, oddsWidth, FieldHeight - 4);
    y += 17;
    const std::array<std::tuple<QLabel*, TOddsEdit*, TOddsEdit*>, 3> rows = {
        std::tuple{lblOdds1, edOddsLow1, edOddsHigh1}, std::tuple{lblOddsX, edOddsLowX, edOddsHighX},
        std::tuple{lblOdds2, edOddsLow2, edOddsHigh2}};
    for (const auto& [label, low, high] : rows) {
        label->setGeometry(colA - 16, y + 2, 12, FieldHeight - 4);
        low->setGeometry(colA, y, oddsWidth, FieldHeight);
        high->setGeometry(low->x() + oddsWidth + 2, y, oddsWidth, FieldHeight);
        y += 23;
    }

    const int half = pnlSelection->width();
    const int top = (ControlHeight - ButtonHeight) / 2;
    // Placed from the right edge inwards: the button first, then the records field against it,
    // then the label in whatever is left of the filters half. At 580 wide that gives x of 499, 433
    // and 298; the label's width stops at 0 when there is no room.
    bnSearch->move(W - ButtonWidth - 6, top);
    edRecords->setGeometry(bnSearch->x() - 6 - 60, top + 1, 60, FieldHeight);
    lblRecords->setGeometry(half + 8, top + 3, std::max(0, edRecords->x() - half - 12), FieldHeight - 4);
}

// ---- showing and hiding ----

void TCustomSearch::ShowFrame()
{
    TClientScreen::ShowFrame();
    SetupGrid();
}

void TCustomSearch::HideFrame()
{
    // Undoes ShowFrame in reverse: the grid is reset before the base class hides the frame. The
    // grid is tested first because this can run without one.
    if (Grid)
        Grid->Reset();
    TClientScreen::HideFrame();
}

void TCustomSearch::Command(int Code)
{
    if (Code == TCommandCode::Refresh)
        RefreshIfShown();
}

// Runs at each showing. Assigning OnCallback replaces the handler set before, so from here on the
// grid reports to this screen. Clearing GridShown makes the next ReloadGrid announce the grid
// again, and until then RefreshIfShown does nothing.
void TCustomSearch::SetupGrid()
{
    // The grid is the area's and may outlive the screen.
    Grid->OnCallback = [self = QPointer<TCustomSearch>(this)](QObject* Sender, int Code) {
        if (self)
            self->GridEvent(Sender, Code);
    };
    Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    GridShown = false;
}

void TCustomSearch::FocusStart()
{
    dtStart->setFocus(Qt::OtherFocusReason);
    if (auto* inner = dtStart->findChild<QLineEdit*>()) {
        // Drops any selection that came with the focus and puts the cursor at the start, which is
        // the day in dd-MM-yyyy.
        inner->deselect();
        inner->setCursorPosition(0);
    }
}

// ---- the grid ----

void TCustomSearch::GridEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case GridCallback::Page: RunRequest([this] { ReloadGrid(); }); break;
    case GridCallback::Selected: SetRecordID(Grid->RecordID); break;
    case GridCallback::Win:
    case GridCallback::Draw:
    case GridCallback::Lose:
        // Win gives 1, and Draw and Lose give 2 and 3 as long as the three callback codes stay
        // consecutive in that order. Outcome must be set before the request, because
        // ToggleShortlist takes no argument.
        Outcome = Code - GridCallback::Win + 1;
        RunRequest([this] { ToggleShortlist(); });
        break;
    case GridCallback::Help: Fire(OwnerEvent, Sender, TOwnerCode::Help); break;
    case GridCallback::TeamLogos:
        if (auto* row = qobject_cast<TfmeTeamRow*>(Sender))
            ShowRowLogos(row);
        break;
    case GridCallback::Examine:
        if (auto* row = qobject_cast<TfmeSearchRow*>(Sender))
            ShowOddsDiscovery(row);
        break;
    case GridCallback::Reexamine:
        if (auto* row = qobject_cast<TfmeSearchRow*>(Sender))
            RefreshOddsDiscovery(row);
        break;
    default: break;
    }
}

// A new search starts at the first page, whatever page the last one was showing. The action has to
// be set before the request that uses it.
void TCustomSearch::SearchClick()
{
    Grid->PageAction = PageAction::First;
    RunRequest([this] { ReloadGrid(); });
}

// The body of each list request, meant to run inside RunRequest. The owner is told to show the
// grid on the first load after ShowFrame only. When CheckResult refuses the answer, FillGrid is
// skipped and the rows already in the grid stay.
void TCustomSearch::ReloadGrid()
{
    if (!GridShown) {
        Fire(OwnerEvent, this, TOwnerCode::GridShown);
        GridShown = true;
    }
    TFrameUpdate lock(Grid);
    EnsureSearchHeader();
    PrepareSearch();
    LoadList();
    if (CheckResult())
        FillGrid();
}

void TCustomSearch::EnsureSearchHeader()
{
    TVirtualGrid* gd = Grid->gdMain;
    // The header's type tells whether the grid is already dressed for searches, so paging and
    // refreshing keep the header that is there and skip the caption and the button colours.
    if (qobject_cast<TfmeSearchHeader*>(gd->Header()))
        return;
    gd->SetHeader(new TfmeSearchHeader);
    if (auto* footer = qobject_cast<TfmeGridFooter*>(gd->Footer()))
        footer->SetCaption(TfmeGridFooter::CaptionFor(QStringLiteral("Search")));
    Grid->ApplyButtonColours();
}

// Swaps the grid's rows for the page just loaded. What must survive is read before Clear, namely
// the top index and the expanded rows, and put back after the update has ended.
void TCustomSearch::FillGrid()
{
    TStringMultiArray rows;
    TSplice::Unpack(GridData(), rows);   // a malformed page raises before the grid changes
    TVirtualGrid* gd = Grid->gdMain;
    const int top = gd->TopIndex();
    RememberExpandedRows();
    gd->BeginUpdate();
    {
        // EndUpdate runs on leaving the block even if adding a row raises, so the grid is not left
        // with its updates held.
        const auto end = qScopeGuard([gd] { gd->EndUpdate(); });
        gd->Clear();
        AddResultRows(rows);
        UpdatePager();
    }
    RestoreExpandedRows();
    // The old scroll position means something only when the same page is loaded again; for another
    // page the top index would point at unrelated rows.
    if (Grid->PageAction == PageAction::Same)
        gd->ScrollTo(top);
    ReselectRecord();
}

void TCustomSearch::AddResultRows(const TStringMultiArray& Rows)
{
    // Takes the smaller of the announced count and the rows really unpacked, so the loop cannot
    // read past the end: 10 announced with 8 unpacked adds 8, and a negative count adds none.
    const int count = std::min<qsizetype>(std::max(0, RowCount()), Rows.size());
    for (int i = 0; i < count; ++i)
        Grid->AddRow(GridRowType::Search, Rows[i]);
    // Both team groups of the new rows start closed; RestoreExpandedRows then opens those the
    // member had open.
    Grid->gdMain->ContractLevel(0, 1, false);
    Grid->gdMain->ContractLevel(0, 2, false);
}

// The id is the row's first field, read in base 10 with blanks around it ignored. Missing data or
// text that is not a number gives -1.
int TCustomSearch::RecordIDOfItem(const TVirtualItem& Item) const
{
    const TStringArray* row = RowOf(Item);
    if (!row)
        return -1;
    bool ok = false;
    const int id = GridRules::Field(*row, 0).trimmed().toInt(&ok, 10);
    return ok ? id : -1;
}

// Must run while the old rows are still in the grid. At most one group is noted for each row, the
// home team's taking precedence, and detail rows are passed over by their level.
void TCustomSearch::RememberExpandedRows()
{
    TVirtualGrid* gd = Grid->gdMain;
    for (int i = 0; i < gd->ItemCount(); ++i) {
        const TVirtualItem& item = gd->GetItem(i);
        if (item.Level != 0)
            continue;
        // A row without details of a group has nothing of it open.
        if (HasTeamGroup(item, 1) && gd->IsExpanded(i, 1))
            ExpandedHome.insert(RecordIDOfItem(item));
        else if (HasTeamGroup(item, 2) && gd->IsExpanded(i, 2))
            ExpandedAway.insert(RecordIDOfItem(item));
    }
}

// Rows whose ids are not on the new page are simply not found. Both sets are emptied at the end,
// so the next rebuild starts from what is open then and not from older pages.
void TCustomSearch::RestoreExpandedRows()
{
    TVirtualGrid* gd = Grid->gdMain;
    for (int i = 0; i < gd->ItemCount(); ++i) {
        const TVirtualItem& item = gd->GetItem(i);
        if (item.Level != 0)
            continue;
        const int id = RecordIDOfItem(item);
        if (ExpandedHome.contains(id))
            gd->Expand(i, 1, false);
        else if (ExpandedAway.contains(id))
            gd->Expand(i, 2, false);
    }
    ExpandedHome.clear();
    ExpandedAway.clear();
}

// An id below 1 means there is no record to look for. If the record is not on the new page, no row
// is selected here.
void TCustomSearch::ReselectRecord()
{
    const int wanted = RequestRecordID();
    if (wanted < 1)
        return;
    TVirtualGrid* gd = Grid->gdMain;
    for (int i = 0; i < gd->ItemCount(); ++i) {
        if (gd->GetItem(i).Level == 0 && RecordIDOfItem(gd->GetItem(i)) == wanted) {
            gd->SetSelected(i);
            return;
        }
    }
}

void TCustomSearch::UpdatePager()
{
    // The pager line is optional: with another kind of outer header, or none, there is nothing to
    // update.
    auto* pager = qobject_cast<TfmeGridHeader*>(Grid->gdMain->OuterHeader());
    if (!pager)
        return;
    pager->SetShowing(RowCount() != 0 ? TfmeGridHeader::ShowingText(FirstRecord(), RowCount(), RecordCount())
                                      : QStringLiteral("No records"));
    pager->SetSort(Grid->SortOrderText());
}

// Corrects the fields in place. The start is settled first because the end is measured against it:
// with today the 10th, a range from the 5th to the 7th becomes the 10th to the 10th.
void TCustomSearch::ValidateCriteria()
{
    RecordsPerPageIn(edRecords);
    const QDate today = Today();
    if (dtStart->date() < today)
        dtStart->setDate(today);
    if (dtEnd->date() < dtStart->date())
        dtEnd->setDate(dtStart->date());
    if (dtEnd->date() < today)
        dtEnd->setDate(today);
    if (dtStart->date() > dtEnd->date())
        dtStart->setDate(dtEnd->date());
}

// Before the first search there is no list to bring up to date, so a refresh then sends nothing.
// Otherwise the page is reloaded as Same, which keeps the scroll position.
void TCustomSearch::RefreshIfShown()
{
    if (!GridShown)
        return;
    Grid->PageAction = PageAction::Same;
    RunRequest([this] { ReloadGrid(); });
}

// ---- logos ----


// ---- Odds Discovery ----

int TCustomSearch::MarketOfRow(TfmeSearchRow* Row)
{
    // The first of the three buttons with a caption decides the market, counted on from Back1 or
    // Lay1 by the checked bet type: a captionless Win and a captioned Draw give Back1 + 1 when
    // backing. This needs the market codes to run in the order of the buttons.
    const TStateButton* buttons[] = {Row->bnWin, Row->bnDraw, Row->bnLose};
    for (int i = 0; i < 3; ++i)
        if (!buttons[i]->Caption().isEmpty())
            return (Backing() ? DiscoveryMarket::Back1 : DiscoveryMarket::Lay1) + i;
    return DiscoveryMarket::ServerChooses;
}

// Aims the dialog at the grid's current record. The record, market and kind are set before
// ShowFrame, which starts the screen with them, and DiscoveryScreen must already exist.
void TCustomSearch::PointDialog(TODDialog* D, TfmeSearchRow* Row)
{
    D->lblTeams->setText(Row->lblHome->text() + QStringLiteral(" vs ") + Row->lblAway->text());
    D->DiscoveryScreen->RecordID = Grid->RecordID;
    D->DiscoveryScreen->Market = MarketOfRow(Row);
    D->DiscoveryScreen->RecordKind = DiscoveryRecordKind::Search;
    D->DiscoveryScreen->ShowFrame();
}

// Opens a further dialog each time, even when others are open; Dialog then refers to the newest,
// which is the one RefreshOddsDiscovery uses again.
void TCustomSearch::OpenDialog(TfmeSearchRow* Row)
{
    auto* dialog = new TODDialog(this, [this](TODDialog* Sender) { DialogClosed(Sender); });
    Dialog = dialog;
    try {
        dialog->DiscoveryScreen = new TfmeDiscovery(dialog, dialog, alClient, MessageRequest,
                                                    [this](QObject* Sender, int Code) { DiscoveryEvent(Sender, Code); });
        PointDialog(dialog, Row);
        dialog->move(CascadeLeft, CascadeTop);
        dialog->BringSkinToFront();
        dialog->show();
    } catch (...) {
        // If building, aiming or showing the dialog raises, the half-made dialog is deleted and
        // forgotten before the error goes on. The cascade has not moved yet, so the next dialog
        // takes the same place.
        delete dialog;
        Dialog = nullptr;
        throw;
    }
    CascadeLeft += CascadeStepX;
    CascadeTop += CascadeStepY;
    if (CascadeLeft > CascadeLimitX) {
        CascadeLeft = 0;
        CascadeTop = 0;
    }
    PostShowDialog();
}

void TCustomSearch::ShowOddsDiscovery(TfmeSearchRow* Row)
{
    SetRecordID(Grid->RecordID);
    OpenDialog(Row);
}

// Points the newest dialog at the row in place, without moving it. When that dialog has been
// closed, a new one is opened instead.
void TCustomSearch::RefreshOddsDiscovery(TfmeSearchRow* Row)
{
    if (!Dialog) {
        ShowOddsDiscovery(Row);
        return;
    }
    SetRecordID(Grid->RecordID);
    PointDialog(Dialog, Row);
    PostShowDialog();
}

void TCustomSearch::PostShowDialog()
{
    // After the mouse or key event under way, so that it cannot take the focus back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Tested again because the call is queued and the dialog may have closed in the
            // meantime. With the screen as context object, Qt drops the call if the screen is
            // destroyed first.
            if (Dialog) {
                Dialog->activateWindow();
                Dialog->setFocus(Qt::OtherFocusReason);
            }
        },
        Qt::QueuedConnection);
}

void TCustomSearch::DialogClosed(TODDialog* Sender)
{
    // Several dialogs can be open: closing an older one must not clear the reference to the
    // newest.
    if (Sender == Dialog)
        Dialog = nullptr;
}

void TCustomSearch::DiscoveryEvent(QObject* Sender, int Code)
{
    if (Code == TOwnerCode::Help)
        Fire(OwnerEvent, Sender, TOwnerCode::Help);
}

// ---- criteria ----

QString TCustomSearch::DateText(const QDateEdit* Edit)
{
    // Day first with leading zeros, 5 March beginning 05-03. SetDateText reads the same order
    // back, so the two must change together.
    return Edit->date().toString(QStringLiteral("dd-MM-yyyy"));
}

void TCustomSearch::SetDateText(QDateEdit* Edit, const QString& Text)
{
    Edit->setDate(DateOf(StrToDateDMY(Text)));
}

// Leaves the dates alone; those go through SetDateText. A Backing other than 1 checks Laying, and
// ReadCriteriaInto later returns it as 0.
void TCustomSearch::ShowOddsAndBetType(const TCriteriaFields& C)
{
    edOddsLow1->setValue(C.OddsLow1);
    edOddsHigh1->setValue(C.OddsHigh1);
    edOddsLowX->setValue(C.OddsLowX);
    edOddsHighX->setValue(C.OddsHighX);
    edOddsLow2->setValue(C.OddsLow2);
    edOddsHigh2->setValue(C.OddsHigh2);
    (C.Backing == 1 ? rbBacking : rbLaying)->setChecked(true);
}

void TCustomSearch::ReadCriteriaInto(TCriteriaFields& C) const
{
    C.StartDate = DateText(dtStart);
    C.EndDate = DateText(dtEnd);
    C.OddsLow1 = edOddsLow1->value();
    C.OddsHigh1 = edOddsHigh1->value();
    C.OddsLowX = edOddsLowX->value();
    C.OddsHighX = edOddsHighX->value();
    C.OddsLow2 = edOddsLow2->value();
    C.OddsHigh2 = edOddsHigh2->value();
    C.Backing = rbBacking->isChecked() ? 1 : 0;
}

// Shows the message for a failed result itself, so a caller that gets false has only to stop.
bool TCustomSearch::CheckResultOf(const TProxy& R)
{
    if (R.Result == TProxyResult::OK)
        return true;
    ShowMessageForCode(R.Result);
    return false;
}

void TCustomSearch::SetStatusText(const QString& Text)
{
    // An owner event carries just a sender and a code, so the text travels in the screen's own
    // help keyword, replacing what was there. It has to be in place before the event is fired.
    SetHelpContext(this, 0);
    SetHelpKeyword(this, Text);
    Fire(OwnerEvent, this, TOwnerCode::StatusMessage);
}

// ---- events ----

bool TCustomSearch::EnterPressed(QObject* Control)
{
    // Control is the spin box itself, since eventFilter has already mapped its inner line edit to
    // it. Returning true swallows the key; for other controls Enter keeps its usual effect.
    if (Control == edRecords) {
        Guarded([this] { SearchClick(); });
        return true;
    }
    return false;
}

// Returning true ends the event here; whatever is not taken goes on to the base class's filter.
// Control is the widget the member sees, while watched is the one that got the event.
bool TCustomSearch::eventFilter(QObject* watched, QEvent* event)
{
    // The inner line edit of a spin or date edit and the viewport of a tree speak for them.
    QObject* control = watched;
    if (qobject_cast<QAbstractSpinBox*>(watched->parent()))
        control = watched->parent();
    else if (auto* area = qobject_cast<QAbstractScrollArea*>(watched->parent()); area && area->viewport() == watched)
        control = area;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it is handled like a press;
    // otherwise a quick second right click would reach the control.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Taking the press keeps the release with this control.
        if (me->button() == Qt::RightButton && !qobject_cast<TStateButton*>(control))
            return true;
        if (me->button() == Qt::LeftButton && (watched == lblBacking || watched == lblLaying))
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (qobject_cast<TStateButton*>(control))
            break;   // state buttons report their own releases
        if (me->button() == Qt::RightButton) {
            // The sender is the whole control, so help is looked up on the spin or date edit that
            // holds the keyword, not on its inner line edit.
            Fire(OwnerEvent, control, TOwnerCode::Help);
            return true;
        }
        if (me->button() == Qt::LeftButton && (watched == lblBacking || watched == lblLaying)) {
            (watched == lblBacking ? rbBacking : rbLaying)->setChecked(true);
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The Enter is taken whole: it types nothing and reaches nothing else.
        if (IsEnter(ke) && EnterPressed(control))
            return true;
        break;
    }
    case QEvent::FocusOut:
        if (control == dtStart || control == dtEnd) {
            auto* edit = static_cast<QDateEdit*>(control);
            // Focus moving from the inner line edit to its own date edit has not left the field,
            // so the dates are checked only once the edit as a whole has lost it. The event is not
            // taken: the control still needs it.
            if (watched == control || !edit->hasFocus())
                ValidateCriteria();
        }
        break;
    default: break;
    }
    return TClientScreen::eventFilter(watched, event);
}
