#pragma once
// The Overview screen: the member's finalized bets in the shared result grid, one of them
// opened in a chart of its odds over time with its odds and popularity figures, and, while
// no bet is open, the inbox with one message read in full.

#include "uiChartParts.h"
#include "uiScreen.h"

#include <QStringList>

class QAbstractSeries;
class QAreaSeries;
class QCategoryAxis;
class QCheckBox;
class QChart;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QSpinBox;
class QTextEdit;
class QValueAxis;
class TBufferPanel;
class TChartView;
class TDotLeader;
class THelpWatch;
class TStateButton;
class TVirtualControl;
class TfmeTeamRow;

// What the main area shows above the control bar.
namespace OverviewPanel {
constexpr int None = 0;
constexpr int Notifications = 1;
constexpr int Bet = 2;
}

// One message of the inbox, owned by its item.
struct TInboxData {
    qint32 ID = 0;
    QString Date;
    QString Title;
};

// One figure of the statistics panels: a caption, its dotted leader and the value.
struct TStatisticRow {
    QLabel* Caption = nullptr;
    TDotLeader* Leader = nullptr;
    QLabel* Value = nullptr;
};

class TfmeOverview : public TClientScreen {
    Q_OBJECT
public:
    TfmeOverview(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                 TOwnerEvent OwnerEvent);
    ~TfmeOverview() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;
    void GetTitle(QString& Title) override { Title = QStringLiteral("Overview"); }

    TOverview& OverviewRequest() { return static_cast<TOverview&>(*Request); }

    // The grid's callback.
    void GridEvent(QObject* Sender, int Code);

    void LoadGridPage();
    void LoadBetChart();
    void ClearBetSelection();
    void RefreshOverview();
    void RemoveOverviewBet();
    void LoadTeamLogos(TfmeTeamRow* Row);
    void LoadMessage();
    void DeleteMessage();
    void ShowPanelMode(int Mode);
    int PanelMode() const { return panelMode_; }
    // The first item of the grid whose row carries this record id; -1 when none.
    int FindRecord(int RecordID);

    // Shown exactly while the memo holds more than this many lines.
    static constexpr int MemoLines = 10;
    static constexpr int RecordsLow = 1;
    static constexpr int RecordsHigh = 999;

    // Own state.
    bool ChartHelpArmed = false;
    QStringList ExpandedAway, ExpandedHome;
    bool InboxLoading = false;
    qint32 SelectedMessageID = 0;

    TBufferPanel *pnlControl, *pnlNotifications, *pnlNotification, *pnlInbox, *pnlOverview, *pnlChart, *pnlOdds,
        *pnlPopularity;
    QCheckBox* cbLogOdds;
    QLabel *lblLogOdds, *lblRecords, *lblMessage, *lblInbox, *lblEvent, *lblTeams, *lblOdds, *lblPopularity;
    QSpinBox* edRecords;
    TStateButton *bnShow, *bnMessagePrior, *bnMessageNext, *bnInboxPrior, *bnInboxNext;
    QTextEdit* memMessage;
    TVirtualControl* vcInbox;
    TStatisticRow OddsTaken, OddsHighest, OddsLowest, OddsAverage, OddsClosing;
    TStatisticRow AverageMatchStake, AverageOddsStake, MatchPopularity, OddsPopularity;
    QLabel *&lblOddsTaken = OddsTaken.Value, *&lblOddsHighest = OddsHighest.Value, *&lblOddsLowest = OddsLowest.Value,
           *&lblOddsAverage = OddsAverage.Value, *&lblOddsClosing = OddsClosing.Value;
    QLabel *&lblAverageMatchStake = AverageMatchStake.Value, *&lblAverageOddsStake = AverageOddsStake.Value,
           *&lblMatchPopularity = MatchPopularity.Value, *&lblOddsPopularity = OddsPopularity.Value;

    // The bet's chart, built when first shown or used.
    TChartBuilder chartBuilder;
    TChartPlace* chartPlace;
    TChartPart<TChartView> chOdds{chartBuilder};
    TChartPart<QChart> chart{chartBuilder};
    TChartPart<QDateTimeAxis> axisBottom{chartBuilder};
    TChartPart<QCategoryAxis> axisLeft{chartBuilder};
    TChartPart<QValueAxis> axisRight{chartBuilder};
    TChartPart<QAreaSeries> seStakes{chartBuilder};
    TChartPart<QLineSeries> seBest{chartBuilder}, seWorst{chartBuilder}, seAverage{chartBuilder},
        seOddsTaken{chartBuilder}, seFinalizedAt{chartBuilder};

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildChart();
    void Help(QObject* Control);
    void EnsureOverviewHeader();
    void PrepareOverview();
    void FillGrid();
    void RememberExpandedRows();
    void RestoreExpandedRows();
    void UpdatePager();
    void BetChartFailed();
    void ShowBetChart();
    void ShowBetStatistics();
    void FillChart();
    void LoadCriteria();
    void ReadCriteria();
    void LoadInbox();
    void FillInbox(const QList<TInboxData>& Messages);
    void ShowNoMessages();
    void ShowMessageText(const QString& Text);
    void ReloadInbox();
    void SelectMessage(qint32 ID);
    void UpdateMessageButtons();
    void ScrollMessage(int Lines);
    void ArrangeStatistics(QWidget* Panel, const QList<TStatisticRow*>& Rows);
    // Whether row Index of the grid has a team sub-row in Group and it is open.
    bool GroupOpen(int Index, quint16 Group);
    int RecordIDOfItem(int Index);

    int panelMode_ = -1;
    THelpWatch* help_;
    QList<TStatisticRow*> oddsRows_, popularityRows_;
};
