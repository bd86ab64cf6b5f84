#pragma once
// History: the member's finalized bets, filtered by dates, funds, bet type and a selection of
// competitions, paged in the shared result grid; one bet at a time in a chart of its odds
// over time beside its odds and popularity figures.

#include "uiChartParts.h"
#include "uiDiscoveryChart.h"
#include "uiScreen.h"

#include <QStringList>
#include <QtCharts/QChartView>

#include <functional>
#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineSeries;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TBufferPanel;
class TStateButton;
class TfmeTeamRow;

// Which of the two views fills the screen.
namespace HistoryPanelMode {
constexpr int None = 0;
constexpr int Filters = 1;
constexpr int Bet = 2;
}


// The chart of one bet: best, worst and average odds as stairs lines, the stake volume as bars
// on its own hidden axis, the odds taken across and the moment the bet was finalized upright.
class THistoryChart : public QChartView {
    Q_OBJECT
public:
    explicit THistoryChart(QWidget* parent = nullptr);

    QAreaSeries* seStakes;
    QLineSeries* seStakesTop;   // the bars' outline; its points are the bars
    QLineSeries* seBest;
    QLineSeries* seWorst;
    QLineSeries* seAverage;
    QLineSeries* seOddsTaken;
    QLineSeries* seFinalizedAt;
    QDateTimeAxis* axisBottom;
    QCategoryAxis* axisLeft;
    QCategoryAxis* axisRight;

    // The stake points as they came, the bars drawn from them.
    std::vector<TChartPoint> Stakes;
    void SetStakes(const std::vector<TChartPoint>& points);
    void AddPoint(QLineSeries* series, TDateTime time, double value);
    void ClearSeries();
    // The odds axis from Low to High in nine ticks, the stake axis from 0 to Stake, the time
    // axis from First to Last; both value axes labelled in Format ("0.##" or "0.###").
    void SetAxes(double Low, double High, double Stake, TDateTime First, TDateTime Last, const QString& Format);

    bool ChartHelpArmed = false;
    // Help on a series (the series as sender, its title the keyword) or on the chart.
    std::function<void(QObject* Sender)> OnHelp;

    // The series drawn under Pos (view coordinates), or null.
    QObject* SeriesAt(const QPoint& pos) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfmeHistory : public TClientScreen {
    Q_OBJECT
public:
    TfmeHistory(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                TOwnerEvent OwnerEvent);
    ~TfmeHistory() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;
    void GetTitle(QString& Title) override;

    THistory& History() const { return static_cast<THistory&>(*Request); }

    // ---- own state ----
    QStringList ExpandedAway;
    QStringList ExpandedHome;
    bool GridShown = false;
    int PanelMode = HistoryPanelMode::None;

    // ---- controls ----
    TBufferPanel* pnlControl;
    QLabel* lblRecords;
    QSpinBox* edRecords;
    QLabel* lblLogOdds;
    QCheckBox* cbLogOdds;
    TStateButton* bnShow;

    TBufferPanel* pnlSearch;
    TBufferPanel* pnlSelection;
    QLabel* lblSelection;
    TStateButton* bnSelectionPrior;
    TStateButton* bnSelectionNext;
    QTreeWidget* ctSelection;
    TBufferPanel* pnlFilters;
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QDoubleSpinBox* edStakeLow;
    QDoubleSpinBox* edStakeHigh;
    QDoubleSpinBox* edReturnLow;
    QDoubleSpinBox* edReturnHigh;
    QLabel* lblCurrencyLow;
    QRadioButton* rbBacking;
    QRadioButton* rbLaying;
    QLabel* lblBacking;
    QLabel* lblLaying;

    TBufferPanel* pnlHistory;
    TBufferPanel* pnlChart;
    QLabel* lblTeams;
    QLabel* lblEvent;
    // The bet's chart, built when first shown or used.
    TChartBuilder chartBuilder;
    TChartPlace* chartPlace;
    TChartPart<THistoryChart> chOdds{chartBuilder};
    TBufferPanel* pnlOdds;
    QLabel* lblOddsTaken;
    QLabel* lblOddsHighest;
    QLabel* lblOddsLowest;
    QLabel* lblOddsAverage;
    QLabel* lblOddsClosing;
    TBufferPanel* pnlAdvert;
    QLabel* lblAverageMatchStake;
    QLabel* lblAverageOddsStake;
    QLabel* lblMatchPopularity;
    QLabel* lblOddsPopularity;

    // ---- operations ----
    void ShowPanelMode(int Mode);
    void LoadGridPage();
    void LoadBetChart();
    void ClearBetSelection();
    void RefreshIfShown();
    void LoadTeamLogos(TfmeTeamRow* Row);
    void BuildSelectionTree();
    void LoadCriteria();
    void ReadCriteria();
    void ReadFilterCriteria();
    // The keys of the ticked nodes, in tree order, as a packed table of one column.
    QByteArray SelectedKeys() const;
    void GridEvent(QObject* Sender, int Code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void WatchHelp(QWidget* root);
    void EnsureHistoryHeader();
    void PrepareHistory();
    void FillGrid();
    void UpdatePager();
    void ShowBetChart();
    void ShowBetStatistics();
    void FillChart();
    void Help(QObject* Sender);
    int BetIDOf(int ItemIndex);
};
