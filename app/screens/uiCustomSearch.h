#pragma once
// The base of the Search and Favourites screens: the criteria panel (dates, bet type, odds
// ranges, records per page), paged searches into the shared result grid that keep open team
// details across reloads, shortlist toggles, team logos and Odds Discovery dialogs.

#include "uiGrid.h"
#include "uiScreen.h"
#include "uiScreenParts.h"

#include <QDoubleSpinBox>
#include <QPointer>
#include <QSet>

class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class TBufferPanel;
class TODDialog;
class TStateButton;
class TfmeSearchRow;
class TfmeTeamRow;
struct TVirtualItem;

class TCustomSearch : public TClientScreen {
    Q_OBJECT
public:
    TCustomSearch(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);
    ~TCustomSearch() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;

    // ---- the criteria panel ----
    TBufferPanel* pnlSearch;
    TBufferPanel* pnlSelection;
    QLabel* lblSelection;
    TStateButton* bnSelectionPrior;
    TStateButton* bnSelectionNext;
    TBufferPanel* pnlFilters;
    QLabel* lblFilters;
    QLabel* lblDates;
    QLabel* lblFrom;
    QLabel* lblTo;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QLabel* lblBetType;
    QRadioButton* rbBacking;
    QRadioButton* rbLaying;
    QLabel* lblBacking;
    QLabel* lblLaying;
    QLabel* lblOdds;
    QLabel* lblBackLow;
    QLabel* lblBackHigh;
    QLabel* lblOdds1;
    QLabel* lblOddsX;
    QLabel* lblOdds2;
    TOddsEdit* edOddsLow1;
    TOddsEdit* edOddsHigh1;
    TOddsEdit* edOddsLowX;
    TOddsEdit* edOddsHighX;
    TOddsEdit* edOddsLow2;
    TOddsEdit* edOddsHigh2;
    TBufferPanel* pnlControl;
    QLabel* lblRecords;
    QSpinBox* edRecords;
    TStateButton* bnSearch;

    // ---- state ----
    QPointer<TODDialog> Dialog;
    QSet<int> ExpandedAway;
    QSet<int> ExpandedHome;
    int Outcome = 0;   // 1 home win, 2 draw, 3 away win
    int CascadeLeft = 0;
    int CascadeTop = 0;
    bool GridShown = false;

    // ---- what the screens fill in ----
    virtual void SetupGrid();
    virtual void LoadList() = 0;
    virtual void LoadCriteria() = 0;
    virtual void ReadCriteria() = 0;
    virtual void PrepareSearch() = 0;
    virtual void SetRecordID(int ID) = 0;
    virtual void ToggleShortlist() = 0;
    // The club and sponsor logos of a team sub-row, through the screen's request object.
    virtual void ShowRowLogos(TfmeTeamRow* Row) = 0;
    virtual bool Backing() = 0;
    virtual int RowCount() = 0;
    virtual int FirstRecord() = 0;
    virtual int RequestSortIndex() = 0;
    virtual int RecordCount() = 0;
    virtual QByteArray GridData() = 0;
    virtual int RequestRecordID() = 0;
    virtual bool CheckResult() = 0;

    // ---- operations ----
    void GridEvent(QObject* Sender, int Code);
    void ReloadGrid();
    void FillGrid();
    void UpdatePager();
    void ValidateCriteria();
    void RefreshIfShown();
    int MarketOfRow(TfmeSearchRow* Row);
    void ShowOddsDiscovery(TfmeSearchRow* Row);
    void RefreshOddsDiscovery(TfmeSearchRow* Row);
    void DialogClosed(TODDialog* Sender);
    void DiscoveryEvent(QObject* Sender, int Code);
    // The record id of a grid item: field 0 of its row, -1 when that is not a number.
    int RecordIDOfItem(const TVirtualItem& Item) const;

    // The criteria the controls show, as the requests carry them.
    static QString DateText(const QDateEdit* Edit);
    static void SetDateText(QDateEdit* Edit, const QString& Text);
    void SearchClick();
    void SetStatusText(const QString& Text);

protected:
    // The odds and the bet type of stored criteria into the controls.
    void ShowOddsAndBetType(const TCriteriaFields& Criteria);
    // The dates, odds and bet type of the controls into a request.
    void ReadCriteriaInto(TCriteriaFields& Criteria) const;
    // The request's result: true for success, else the server's message for it.
    bool CheckResultOf(const TProxy& Request);
    // Shortlist toggle and logo fetch of a request object (TSearch or TFavourites).
    template <class T>
    void ToggleShortlistOf(T& R)
    {
        R.RecordID = Grid->RecordID;
        R.Outcome = Outcome;
        R.ToggleShortlist();
        if (CheckResultOf(R))
            Grid->FlipOddsButton(Outcome);
    }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    virtual void PlaceControls();
    // Enter in one of the screen's own edits (the key goes no further); false to let it pass.
    virtual bool EnterPressed(QObject* Control);
    // Right clicks ask for help, Enter and leaving the date edits are handled, on Control.
    void WatchControl(QWidget* Control);
    void FocusStart();

private:
    void BuildControls();
    void EnsureSearchHeader();
    void AddResultRows(const TStringMultiArray& Rows);
    void RememberExpandedRows();
    void RestoreExpandedRows();
    void ReselectRecord();
    void OpenDialog(TfmeSearchRow* Row);
    void PointDialog(TODDialog* Dialog, TfmeSearchRow* Row);
    void PostShowDialog();
};
