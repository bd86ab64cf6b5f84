/*
 * Fills a virtual grid with result rows and connects the grid's events to the screen that hosts
 * it. AddRow puts a heap copy of each row into gdMain, which then asks the handlers below to
 * create a frame, load it, paint it when selected and free the row. Events fired by frames go
 * through Decide, whose answer either acts on the grid itself or reaches the screen through
 * OnCallback. Mode steers those decisions, while PageAction, SortIndex and RecordID are written
 * just before the callback so that the screen can read them there.
 */
#include "uiGrid.h"

#include "uiFinalizedRow.h"
#include "uiGridRules.h"
#include "uiHistoryRow.h"
#include "uiOverviewRow.h"
#include "uiSearchRow.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"

#include <QPrinter>

#include "uqzStateButton.h"
#include "uqzTerminate.h"

using namespace GridRules;

namespace {
// The cast holds because AddRow stores a TStringArray in each item it adds. An item without data
// gives null, so callers that may meet one must test the result.
TStringArray* RowOf(const TVirtualItem& Item)
{
    return static_cast<TStringArray*>(Item.Data);
}

}   // namespace

TfmeGrid::TfmeGrid(QObject* AOwner, QWidget* Parent, TAlign Align) : TBaseFrame(AOwner, Parent, Align)
{
    gdMain = new TVirtualGrid(this);
    SetColourRole(gdMain, crWindow);
    SetAlign(gdMain, alClient);
    gdMain->SetBorderInner(TFrameStyleEx::fsNone);
    gdMain->SetBorderOuter(TFrameStyleEx::fsNone);
    gdMain->SetColor(Qt::white);
    gdMain->SetScrollbar(sbNone);
    gdMain->SetScrollType(stNormal);
    gdMain->SetTabStop(true);
    gdMain->OnAfterSelected = [this](TCustomVirtualControl* s) { gdMainAfterSelected(s); };
    gdMain->OnCreateFrame = [this](TCustomVirtualControl* s, int t, TVirtualFrame*& f) { gdMainCreateFrame(s, t, f); };
    gdMain->OnFrameEvent = [this](TCustomVirtualControl* s, TVirtualItem i, int x, int e) { gdMainFrameEvent(s, i, x, e); };
    gdMain->OnLoadFrame = [this](TCustomVirtualControl* s, TVirtualItem i) { gdMainLoadFrame(s, i); };
    gdMain->OnLoadSelected = [this](TCustomVirtualControl* s, TVirtualItem i) { gdMainLoadSelected(s, i); };
    gdMain->OnReleaseData = &TfmeGrid::gdMainReleaseData;
    gdMain->OnResetFrame = [this](TCustomVirtualControl* s, TVirtualItem i) { gdMainResetFrame(s, i); };
}

// Mode, OnCallback, Printer and ScreenTitle keep their values, so the same screen can go on using
// the grid.
void TfmeGrid::Reset()
{
    gdMain->Clear();
    // The member has the same name as the namespace. Before "::" the compiler looks only for
    // namespaces and types, so both can stand in one statement.
    PageAction = PageAction::First;
    RecordID = -1;
    SortIndex = SortIndex::None;
}

QString TfmeGrid::SortOrderText() const
{
    // The qualifier is needed: without it the name finds this member function, which takes no
    // arguments.
    return GridRules::SortOrderText(Mode, SortIndex);
}

// Acts only on an item that has both a frame and data, in Favourites or Search mode. A selected
// team sub-row fails the cast to TfmeSearchRow, so nothing happens there.
void TfmeGrid::FlipOddsButton(int Outcome)
{
    TVirtualItem& item = gdMain->GetItem(gdMain->Selected());
    if (!item.Frame || (Mode != GridMode::Favourites && Mode != GridMode::Search) || !item.Data)
        return;
    if (auto* frame = qobject_cast<TfmeSearchRow*>(item.Frame))
        FlipOdds(frame, *RowOf(item), Outcome);
}

void TfmeGrid::ApplyButtonColours()
{
    // Only the pager bar, the column header and the footer: the row frames keep their own
    // looks (the odds buttons show the member's shortlist in theirs).
    for (TVirtualFrame* frame : {gdMain->OuterHeader(), gdMain->Header(), gdMain->Footer()}) {
        if (!frame)
            continue;
        // findChildren searches the whole tree below the frame, so buttons inside nested panels
        // are coloured too.
        for (TStateButton* button : frame->findChildren<TStateButton*>()) {
            button->DisplayDisabled().SetColor(0xD3D3D0);
            button->DisplayDefault().SetColor(0xD3D3D0);
            button->DisplayHover().SetColor(0xE7E7E7);
            button->DisplayDown().SetColor(0xC0C0C0);
        }
    }
}

// A mode for which PrintMargins returns false prints nothing, and no message is shown.
void TfmeGrid::PrintGrid()
{
    QMargins margins;
    if (!PrintMargins(Mode, margins))
        return;
    gdMain->PrintJobName = ScreenTitle.isEmpty() ? ApplicationTitle()
                                                 : ApplicationTitle() + QStringLiteral(" - ") + ScreenTitle;
    try {
        if (Printer)
            gdMain->PrintList(margins, *Printer);
        else
            gdMain->PrintList(margins);
    } catch (const Exception& e) {
        // The member pressed Print: a printer that fails must not leave them waiting for paper.
        ShowMessage(e.Message());
    }
}

void TfmeGrid::AddRow(int TypeID, const TStringArray& Row)
{
    // The item and its team sub-rows share this one copy. Only the main item may free it, see
    // gdMainReleaseData.
    auto* data = new TStringArray(Row);
    gdMain->AddItem(TypeID, 0, 0, data);
    // Group 1 is home and 2 is away, the numbers later given to Expand and Contract. A Search row
    // (3) gets sub-rows of type 103 and 203. They sit at level 1, directly after their row.
    for (int group = 1; group <= 2; ++group)
        if (HasTeam(TypeID, Row, group))
            gdMain->AddItem(TypeID + (group == 1 ? GridRowType::HomeTeam : GridRowType::AwayTeam), 1,
                            quint16(group), data);
}

void TfmeGrid::Callback(QObject* Sender, int Code)
{
    Fire(OnCallback, Sender, Code);
}

// RecordID is set first because the callback carries only a code; the screen takes the record from
// this field.
void TfmeGrid::SetRecordID(const TVirtualItem& Item, int Code)
{
    RecordID = RecordIDOf(RowOf(Item));
    Callback(this, Code);
}

// When nothing is selected the screen is not called and RecordID keeps its last value.
void TfmeGrid::gdMainAfterSelected(TCustomVirtualControl*)
{
    if (gdMain->Selected() < 0)
        return;
    Guarded([&] { SetRecordID(gdMain->GetItem(gdMain->Selected()), GridCallback::Selected); });
}

void TfmeGrid::gdMainCreateFrame(TCustomVirtualControl*, int TypeID, TVirtualFrame*& Frame)
{
    switch (TypeID) {
    case GridRowType::Overview: Frame = new TfmeOverviewRow(this); break;
    case GridRowType::History: Frame = new TfmeHistoryRow(this); break;
    case GridRowType::Search: Frame = new TfmeSearchRow(this); break;
    case GridRowType::Shortlist: Frame = new TfmeShortlistRow(this); break;
    case GridRowType::Finalized: Frame = new TfmeFinalizedRow(this); break;
    // Team sub-rows have ids such as 103 or 203, which match no case above and so arrive here.
    default: Frame = new TfmeTeamRow(this); break;
    }
}

// Decide gets the current SortIndex because a sort click depends on the order already in force;
// its answer holds the new one.
void TfmeGrid::gdMainFrameEvent(TCustomVirtualControl*, TVirtualItem Item, int ItemIndex, int EventID)
{
    const TAction a = Decide(Mode, EventID, SortIndex);
    Guarded([&] {
        switch (a.Kind) {
        case TAction::None: break;
        case TAction::Page:
            PageAction = quint8(a.PageAction);
            SortIndex = a.SortIndex;
            Callback(this, a.Code);
            break;
        case TAction::RecordCallback: SetRecordID(Item, a.Code); break;
        // The firing frame is the sender here, not the grid, so the screen can read details from
        // it.
        case TAction::FrameCallback: Callback(Item.Frame, a.Code); break;
        case TAction::Scroll: gdMain->Navigate(a.Direction == 0 ? VirtualNavigate::Up : VirtualNavigate::Down); break;
        case TAction::ShowTeam: {
            if (ItemIndex < 0)
                break;
            // Held over both steps, so that opening one team and closing the other count as one
            // update. 3 - Group is the other team: 1 gives 2, and 2 gives 1.
            TFrameUpdate lock(this);
            gdMain->Expand(ItemIndex, quint16(a.Group), false);
            gdMain->Contract(ItemIndex, quint16(3 - a.Group), false);
            break;
        }
        case TAction::HideTeam:
            if (ItemIndex >= 0)
                gdMain->Contract(ItemIndex, quint16(a.Group), false);
            break;
        case TAction::Print: PrintGrid(); break;
        }
    });
}

// Row items and team sub-rows come through here with the same data; the type id tells which loader
// applies.
void TfmeGrid::gdMainLoadFrame(TCustomVirtualControl*, TVirtualItem Item)
{
    const TStringArray* row = RowOf(Item);
    if (!row || !Item.Frame)
        return;
    if (IsRowType(Item.TypeID)) {
        LoadRowFrame(Item.Frame, Item.TypeID, *row);
        // A group without sub-rows counts as open to the grid; its arrows stay away.
        if (TTeamArrows* arrows = ArrowsOf(Item.Frame))
            arrows->SetTeams(HasTeam(Item.TypeID, *row, 1), HasTeam(Item.TypeID, *row, 2));
        // Arrows are set from the grid's own state, after SetTeams. With only a home team, the
        // grid reports group 2 as open, and TTeamArrows::ShowExpanded ignores it because HasAway
        // is already false.
        const int index = gdMain->IndexOfFrame(Item.Frame);
        for (quint16 group = 1; group <= 2; ++group) {
            if (gdMain->IsExpanded(index, group))
                Item.Frame->ShowExpanded(group);
            else
                Item.Frame->ShowContracted(group);
        }
    } else if (auto* team = qobject_cast<TfmeTeamRow*>(Item.Frame)) {
        LoadTeamFrame(team, Item.TypeID, *row);
        // Sent after the sub-row is loaded, with the sub-row as sender.
        Guarded([&] { Callback(team, GridCallback::TeamLogos); });
    }
}

void TfmeGrid::gdMainLoadSelected(TCustomVirtualControl*, TVirtualItem Item)
{
    PaintRowCells(Item.Frame, Item.TypeID, GridColours::Selected);
}

// Sub-rows point to the same array as their row, so deleting for them as well would free it two or
// three times.
void TfmeGrid::gdMainReleaseData(TCustomVirtualControl*, TVirtualItem Item)
{
    if (IsRowType(Item.TypeID))
        delete RowOf(Item);
}

void TfmeGrid::gdMainResetFrame(TCustomVirtualControl*, TVirtualItem Item)
{
    ResetRowFrame(Item.Frame, Item.TypeID);
}
