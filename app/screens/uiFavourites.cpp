/*
 * Lists the saved searches as rows and runs, overwrites or deletes the one chosen. A selected row
 * or a row button puts its ID in FavouriteID and starts a request through Guarded and RunRequest,
 * and the follow-up, such as reloading the grid or refilling the list, runs only when
 * CheckResultOf accepts the answer. Criteria travel both ways through the one request object: a
 * loaded favourite fills the controls, and PrepareSearch copies the controls back. The list widget
 * is taken off its panel while there is nothing to list, so its parent tells whether it is in use.
 */
#include "uiFavourites.h"

#include "uiFavouriteRow.h"
#include "uiGrid.h"
#include "uiGridRules.h"
#include "uiTeamRow.h"
#include "uqzControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

TfmeFavourites::TfmeFavourites(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                               TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TCustomSearch(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    setObjectName(QStringLiteral("fmeFavourites"));
    // Favourites() casts Request to TFavourites without a check, so Request must keep this type as
    // long as the screen lives.
    Request = std::make_unique<TFavourites>(ProxyNotify());

    for (QWidget* w : {static_cast<QWidget*>(pnlSelection), static_cast<QWidget*>(lblSelection)})
        SetHelpKeyword(w, QStringLiteral("Selection List"));
    for (TStateButton* b : {bnSelectionPrior, bnSelectionNext})
        SetHelpKeyword(b, QStringLiteral("Favourites Scroll Buttons"));

    lblNoFavourites = new TLabel(NoFavouritesText(), pnlSelection);
    lblNoFavourites->setObjectName(QStringLiteral("lblNoFavourites"));
    lblNoFavourites->setAlignment(Qt::AlignCenter);
    lblNoFavourites->setWordWrap(true);
    SetHelpKeyword(lblNoFavourites, QStringLiteral("Selection List"));
    WatchControl(lblNoFavourites);

    vcFavourites = new TVirtualControl(pnlSelection);
    vcFavourites->setObjectName(QStringLiteral("vcFavourites"));
    SetColourRole(vcFavourites, crWindow);
    vcFavourites->SetColor(Qt::white);
    vcFavourites->SetBorderInner(TFrameStyleEx::fsNone);
    vcFavourites->SetBorderOuter(TFrameStyleEx::fsNone);
    vcFavourites->SetScrollbar(sbNone);
    vcFavourites->OnCreateFrame = [this](TCustomVirtualControl*, TVirtualFrame*& Frame) {
        Frame = new TfmeFavouriteRow(vcFavourites);
    };
    vcFavourites->OnLoadFrame = [](TCustomVirtualControl*, TVirtualItem Item) {
        if (auto* row = qobject_cast<TfmeFavouriteRow*>(Item.Frame); row && DataOf(Item))
            row->SetName(DataOf(Item)->Name);
    };
    // The selected row differs by its name colour; OnResetFrame puts the normal colour back, or a
    // frame would keep the selected look after the selection has moved on.
    vcFavourites->OnLoadSelected = [](TCustomVirtualControl*, TVirtualItem Item) {
        if (auto* row = qobject_cast<TfmeFavouriteRow*>(Item.Frame))
            row->SetNameColour(TfmeFavouriteRow::SelectedNameColour);
    };
    vcFavourites->OnResetFrame = [](TCustomVirtualControl*, TVirtualItem Item) {
        if (auto* row = qobject_cast<TfmeFavouriteRow*>(Item.Frame))
            row->SetNameColour(TfmeFavouriteRow::NameColour);
    };
    // Each item owns its TFavouriteData: FillFavouritesList releases the pointer into the list,
    // and this is where it is deleted.
    vcFavourites->OnReleaseData = [](TCustomVirtualControl*, TVirtualItem Item) { delete DataOf(Item); };
    // Choosing a row is what runs its search. A negative index or a row without data starts
    // nothing and leaves FavouriteID as it was.
    vcFavourites->OnAfterSelected = [this](TCustomVirtualControl*) {
        const int index = vcFavourites->Selected();
        if (index < 0 || !DataOf(vcFavourites->GetItem(index)))
            return;
        FavouriteID = DataOf(vcFavourites->GetItem(index))->ID;
        Guarded([this] { RunRequest([this] { LoadFavourite(); }); });
    };
    vcFavourites->OnFrameEvent = [this](TCustomVirtualControl*, TVirtualItem Item, int, int EventID) {
        ListFrameEvent(Item, EventID);
    };
    // The list's own scroll bar is off, so these two buttons do the scrolling and show only while
    // ScrollNeeded says so.
    vcFavourites->OnShowScrollbar = [this](TCustomVirtualControl*) {
        const bool needed = vcFavourites->ScrollNeeded();
        bnSelectionNext->setVisible(needed);
        bnSelectionPrior->setVisible(needed);
    };
    bnSelectionNext->OnClick = [this](QObject*) { vcFavourites->Navigate(VirtualNavigate::Down); };
    bnSelectionPrior->OnClick = [this](QObject*) { vcFavourites->Navigate(VirtualNavigate::Up); };
    // Detached until there is something to list.
    vcFavourites->setVisible(false);
    // In Qt a widget without a parent is a window of its own, so the list stays hidden until
    // ShowFavouritesList puts it back on pnlSelection.
    vcFavourites->setParent(nullptr);
    ThemeControls();
    PlaceControls();
}

TfmeFavourites::~TfmeFavourites()
{
    // A detached list has no parent to take it down.
    if (!vcFavourites->parent())
        delete vcFavourites;
}

void TfmeFavourites::GetTitle(QString& Title)
{
    Title = QStringLiteral("Favourites");
}

QString TfmeFavourites::NoFavouritesText()
{
    return QStringLiteral("You have no Favourites. \n\nPlease save your favourite \nsearches in the Search screen.");
}

// The cast is unchecked and relies on FillFavouritesList adding nothing but TFavouriteData. An
// item without data gives null, which callers test for.
TFavouriteData* TfmeFavourites::DataOf(const TVirtualItem& Item)
{
    return static_cast<TFavouriteData*>(Item.Data);
}

void TfmeFavourites::PlaceControls()
{
    TCustomSearch::PlaceControls();
    // Covers a call made before the constructor has built the list. The label is built earlier, so
    // it exists whenever the list does.
    if (!vcFavourites)
        return;
    // The top 22 pixels stay free. A panel of 200 by 300 gives the list 199 by 278 at (0, 22) and
    // the label 183 pixels of width from x = 8; a panel lower than 22 gives height 0, not a
    // negative one.
    const QRect area(0, 22, pnlSelection->width() - 1, std::max(0, pnlSelection->height() - 22));
    lblNoFavourites->setGeometry(area.adjusted(8, 0, -8, 0));
    vcFavourites->setGeometry(area);
}

// ---- showing and hiding ----

void TfmeFavourites::ShowFrame()
{
    TCustomSearch::ShowFrame();
    ShowFavouritesList();
    LoadCriteria();
    FocusStart();
}

void TfmeFavourites::HideFrame()
{
    // FillFavouritesList only appends, so rows left in here would be listed twice after the next
    // ShowFrame.
    if (vcFavourites->parent())
        vcFavourites->Clear();
    TCustomSearch::HideFrame();
}

void TfmeFavourites::SetupGrid()
{
    Grid->Mode = GridMode::Favourites;
    TCustomSearch::SetupGrid();
}

// ---- the list ----

void TfmeFavourites::ShowFavouritesList()
{
    TStringMultiArray rows;
    TSplice::Unpack(Favourites().Favourites, rows);
    if (Favourites().FavouriteCount < 1) {
        vcFavourites->setVisible(false);
        vcFavourites->setParent(nullptr);
        bnSelectionNext->setVisible(false);
        bnSelectionPrior->setVisible(false);
        return;
    }
    // Qt's setParent hides the widget and moves it to the new parent's top left corner, so both
    // its geometry and its visibility have to be set again.
    if (vcFavourites->parent() != pnlSelection) {
        vcFavourites->setParent(pnlSelection);
        PlaceControls();
    }
    vcFavourites->setVisible(true);
    vcFavourites->raise();
    FillFavouritesList(rows);
}

void TfmeFavourites::FillFavouritesList(const TStringMultiArray& Rows)
{
    vcFavourites->BeginUpdate();
    // The guard calls EndUpdate on every way out. Should reading a field throw, the unfinished row
    // is still held by its unique_ptr and is freed.
    const auto end = qScopeGuard([this] { vcFavourites->EndUpdate(); });
    for (const TStringArray& row : Rows) {
        auto data = std::make_unique<TFavouriteData>();
        data->ID = GridRules::StrictInt(GridRules::Field(row, 0));
        data->Name = GridRules::Text(row, 1);
        vcFavourites->Add(data.release());
    }
}

// The ID is copied into FavouriteID before the request starts, so the request does not depend on
// the row's data, which goes when a successful delete clears the list.
void TfmeFavourites::ListFrameEvent(TVirtualItem Item, int EventID)
{
    TFavouriteData* data = DataOf(Item);
    switch (EventID) {
    case FavouriteRowEvent::Delete:
        if (data) {
            FavouriteID = data->ID;
            Guarded([this] { RunRequest([this] { DeleteFavourite(); }); });
        }
        break;
    case FavouriteRowEvent::Update:
        if (data) {
            FavouriteID = data->ID;
            Guarded([this] { RunRequest([this] { UpdateFavourite(); }); });
        }
        break;
    case FavouriteRowEvent::Help: Fire(OwnerEvent, Item.Frame, TOwnerCode::Help); break;
    default: break;
    }
}

// ---- a favourite ----

void TfmeFavourites::LoadFavourite()
{
    // Loading sets the request's FavouriteID, the search now open. Update and delete name their
    // row in TargetFavouriteID instead: with 7 open, a delete of 9 sets the target to 9 and does
    // not itself touch the 7.
    TFavourites& f = Favourites();
    f.FavouriteID = FavouriteID;
    f.LoadFavourite();
    if (CheckResultOf(f))
        FavouriteLoaded();
}

// The sort index and page size go to the grid and the edit before the reload because PrepareSearch
// copies them from there into the request; old values left there would replace the favourite's.
// PageAction::First makes LoadList ask for the first page of the new search.
void TfmeFavourites::FavouriteLoaded()
{
    ShowFavouriteCriteria();
    Grid->SortIndex = Favourites().SortIndex;
    edRecords->setValue(Favourites().RecordsPerPage);
    Grid->PageAction = PageAction::First;
    RunRequest([this] { ReloadGrid(); });
}

void TfmeFavourites::UpdateFavourite()
{
    TFavourites& f = Favourites();
    f.TargetFavouriteID = FavouriteID;
    // The criteria stored are those on the screen, whichever favourite they came from, so they
    // must be in the request before it is sent.
    PrepareSearch();
    f.UpdateFavourite();
    if (CheckResultOf(f))
        SetStatusText(QStringLiteral("The search has been updated."));
}

void TfmeFavourites::DeleteFavourite()
{
    TFavourites& f = Favourites();
    f.TargetFavouriteID = FavouriteID;
    f.DeleteFavourite();
    if (CheckResultOf(f))
        FavouriteDeleted();
}

void TfmeFavourites::FavouriteDeleted()
{
    TFrameUpdate lock(this);
    // The scroll position is read before Clear loses it and is limited to the new last row below:
    // with top row 5 and five rows left, the list scrolls to row 4. When the last favourite goes,
    // ShowFavouritesList detaches the list and the scrolling is skipped.
    const int top = vcFavourites->TopIndex();
    vcFavourites->Clear();
    ShowFavouritesList();
    // The grid stays only while the request still has an open favourite, an ID above 0; otherwise
    // the owner is told that it is hidden.
    GridShown = Favourites().FavouriteID > 0;
    if (!GridShown)
        Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    else
        SelectCurrentFavourite();
    if (vcFavourites->parent())
        vcFavourites->ScrollTo(std::min(top, std::max(0, vcFavourites->ItemCount() - 1)));
}

// Refilling made new items, so the open favourite is found again by its ID. If no row has it, the
// selection is left alone.
void TfmeFavourites::SelectCurrentFavourite()
{
    for (int i = 0; i < vcFavourites->ItemCount(); ++i) {
        const TFavouriteData* data = DataOf(vcFavourites->GetItem(i));
        if (data && data->ID == Favourites().FavouriteID) {
            vcFavourites->SetSelected(i);
            return;
        }
    }
}

// ---- criteria ----

void TfmeFavourites::ShowFavouriteCriteria()
{
    const TFavourites& f = Favourites();
    SetDateText(dtStart, f.StartDate);
    SetDateText(dtEnd, f.EndDate);
    ShowOddsAndBetType(f);
}

// Shows what the request holds, so edits in these controls that PrepareSearch has not taken are
// replaced when the screen is shown again.
void TfmeFavourites::LoadCriteria()
{
    ShowFavouriteCriteria();
    edRecords->setValue(Favourites().RecordsPerPage);
}

void TfmeFavourites::ReadFavouriteCriteria()
{
    ReadCriteriaInto(Favourites());
}

// A refresh repeats the search with the request's own criteria, so half-made edits in the controls
// stay out of it. Validation comes before the first assignment: if it throws, the request is
// unchanged.
void TfmeFavourites::PrepareSearch()
{
    if (InRefresh)
        return;
    ValidateCriteria();
    Favourites().SortIndex = Grid->SortIndex;
    Favourites().RecordsPerPage = edRecords->value();
    ReadFavouriteCriteria();
}

void TfmeFavourites::SetRecordID(int ID)
{
    // During a refresh the request keeps the record it had, whatever row the grid reports
    // meanwhile.
    if (!InRefresh)
        Favourites().RecordID = ID;
}

// ---- requests ----

void TfmeFavourites::LoadList()
{
    Favourites().PageAction = Grid->PageAction;
    Favourites().GetPage();
}

void TfmeFavourites::ToggleShortlist()
{
    ToggleShortlistOf(Favourites());
}

void TfmeFavourites::ShowRowLogos(TfmeTeamRow* Row)
{
    ShowTeamLogosOf(Row, Favourites());
}

// ---- the request's fields ----

bool TfmeFavourites::Backing() { return Favourites().Backing == 1; }
// These getters keep no copies: each reads the request's field when called, so the values change
// with the request.
int TfmeFavourites::RowCount() { return Favourites().Count; }
int TfmeFavourites::FirstRecord() { return Favourites().FirstRecord; }
int TfmeFavourites::RequestSortIndex() { return Favourites().SortIndex; }
int TfmeFavourites::RecordCount() { return Favourites().TotalRecords; }
QByteArray TfmeFavourites::GridData() { return Favourites().Grid; }
int TfmeFavourites::RequestRecordID() { return Favourites().RecordID; }

bool TfmeFavourites::CheckResult()
{
    return CheckResultOf(Favourites());
}
