#pragma once
// The Analysis screen: how the member performs on one metric within one field, against the
// other members. The metric and its percentile are charted over time and the percentile
// drawn as a pie.

#include "uiChartParts.h"
#include "uiScreen.h"

class QCategoryAxis;
class QChart;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPieSeries;
class QRadioButton;
class TBufferPanel;
class TChartView;
class THelpWatch;
class TStateButton;

// The server's id of the field or metric that a list item stands for.
struct TSelectionData {
    qint32 ID = 0;
};
Q_DECLARE_METATYPE(TSelectionData)

// The ordinal ending of a whole percentile: "st", "nd", "rd" or "th" with " Percentile";
// 11 to 13 take "th".
QString PercentileCaption(double Percentile);

class TfmeAnalysis : public TClientScreen {
    Q_OBJECT
public:
    TfmeAnalysis(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                 TOwnerEvent OwnerEvent);
    ~TfmeAnalysis() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;
    void GetTitle(QString& Title) override { Title = QStringLiteral("Analysis"); }

    TAnalysis& AnalysisRequest() { return static_cast<TAnalysis&>(*Request); }

    void ShowAnalysis();
    void RefreshAnalysis();
    // The id of the selected item; -1 when none.
    static qint32 SelectedID(const QComboBox* List);
    // Selects the first item with this id; no match leaves the selection as it was.
    static void SelectItemByID(QComboBox* List, qint32 ID);
    QString DefaultMetricCaption() const;

    static constexpr double PercentileLow = -2;
    static constexpr double PercentileHigh = 102;
    // At most this many ticks on the percentile axis.
    static constexpr int PercentileTicks = 9;
    static constexpr quint32 PieMember = 0x83C198;
    static constexpr quint32 PieRest = 0xE7E7E7;

    bool AnalysisShown = false;
    bool ChartHelpArmed = false;

    TBufferPanel *pnlShortlist, *pnlChart, *pnlPercentile, *pnlSelection, *pnlControl;
    QLabel *lblPopulation, *lblMetricField, *lblPercentile, *lblMetric, *lblFinalize, *capField, *capMetric, *lblBacking,
        *lblLaying, *lblUnavailable;
    QComboBox *cbField, *cbMetric;
    QRadioButton *rbBacking, *rbLaying;
    TStateButton* bnShow;
    // The two charts, built together when either is first shown or a part of them used. The
    // places stand where the views are seen, and are shown and hidden for them.
    TChartBuilder chartBuilder;
    TChartPlace *placeAnalysis, *placePercentile;
    TChartPart<TChartView> chAnalysis{chartBuilder}, chPercentile{chartBuilder};
    TChartPart<QChart> chartAnalysis{chartBuilder}, chartPercentile{chartBuilder};
    TChartPart<QDateTimeAxis> axisBottom{chartBuilder};
    TChartPart<QCategoryAxis> axisLeft{chartBuilder};
    TChartPart<QCategoryAxis> axisRight{chartBuilder};
    TChartPart<QLineSeries> seMetric{chartBuilder}, sePercentile{chartBuilder};
    TChartPart<QPieSeries> sePie{chartBuilder};

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildCharts();
    TChartView* ChartView(TChartPlace* Place, QChart* Chart, const QString& Keyword);
    void Help(QObject* Control);
    void FillList(QComboBox* List, const QByteArray& Packed);
    void ClearLists();
    void LoadCriteria();
    void ReadCriteria();
    void AnalysisFailed();
    void ShowAnalysisResult();
    void ClearAnalysisSeries();
    void ArrangeLabels();
};
