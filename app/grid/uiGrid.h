#pragma once
// The one result grid shared by the member area's list screens. The screen shown sets the
// mode and its callback and fills the virtual grid; the grid makes and loads the row frames,
// colours the selected row, and turns frame events into page, sort, print, scroll and team
// actions, or into the screen's callback codes.

#include "uiGridCodes.h"
#include "uqzFrame.h"
#include "uqzGlobals.h"
#include "uqzGrid.h"

#include <functional>

class QPrinter;

class TfmeGrid : public TBaseFrame {
    Q_OBJECT
public:
    using TGridCallback = std::function<void(QObject* Sender, int Code)>;

    TfmeGrid(QObject* AOwner, QWidget* Parent, TAlign Align = alClient);

    TVirtualGrid* gdMain;

    quint8 Mode = 0;
    quint8 PageAction = PageAction::First;
    TGridCallback OnCallback;
    int RecordID = -1;
    int SortIndex = SortIndex::None;

    // Clears the rows and the page, record and sort state.
    void Reset();
    QString SortOrderText() const;
    // Flips the odds button of the selected row after a shortlist toggle (outcome 1, 2, 3).
    void FlipOddsButton(int Outcome);
    void ApplyButtonColours();
    // Prints the list as the mode prints it.
    void PrintGrid();

    // Adds one row of a page: its item, then the home and away team sub-rows when the row
    // carries their keys. The grid keeps the row until it is cleared.
    void AddRow(int TypeID, const TStringArray& Row);

    // The printer the list goes to; the default printer when none.
    QPrinter* Printer = nullptr;
    // The title of the screen the list is shown on, which names its print job.
    QString ScreenTitle;

    // ---- handlers of gdMain ----
    void gdMainAfterSelected(TCustomVirtualControl* Sender);
    void gdMainCreateFrame(TCustomVirtualControl* Sender, int TypeID, TVirtualFrame*& Frame);
    void gdMainFrameEvent(TCustomVirtualControl* Sender, TVirtualItem Item, int ItemIndex, int EventID);
    void gdMainLoadFrame(TCustomVirtualControl* Sender, TVirtualItem Item);
    void gdMainLoadSelected(TCustomVirtualControl* Sender, TVirtualItem Item);
    // Frees the row alone, so that it may run while the grid itself goes.
    static void gdMainReleaseData(TCustomVirtualControl* Sender, TVirtualItem Item);
    void gdMainResetFrame(TCustomVirtualControl* Sender, TVirtualItem Item);

private:
    void Callback(QObject* Sender, int Code);
    void SetRecordID(const TVirtualItem& Item, int Code);
};
