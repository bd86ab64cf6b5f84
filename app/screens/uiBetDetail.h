#pragma once
// What the Shortlist and Finalized screens share: the head of a bet's detail (its odds chart
// with the marker lines and its five bookmaker lines) and the list screen around it (paging
// through the shared grid, reselecting and re-expanding rows after a reload, team logos and
// the Odds Discovery dialogs opened from a row).

#include "uiChartParts.h"
#include "uiDiscoveryChart.h"
#include "uiScreen.h"

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtCharts/QChartView>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineSeries;
class QDateTimeAxis;
class QSpinBox;
class QCategoryAxis;
class TBufferPanel;
class THelpWatch;
class TODDialog;
class TStateButton;
class TVirtualFrame;
class TfmeDiscovery;
class TfmeTeamRow;

// Where the chart's two marker lines go: the time the bet was shortlisted or finalized, and
// its odds then.
struct TBetMark {
    TDateTime At = 0;
    double Odds = 0;
};

// A button of the screens' own look.
TStateButton* NewBetButton(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Help);


// The bet's odds chart: best, worst and average odds as stairs, a horizontal line at the
// marked odds and a vertical one at the marked time. No zoom, no legend.
class TBetChart : public QChartView {
    Q_OBJECT
public:
    explicit TBetChart(QWidget* parent = nullptr);

    QLineSeries* seBest;
    QLineSeries* seWorst;
    QLineSeries* seAverage;
    QLineSeries* seOddsTaken;   // the odds line
    QLineSeries* seMarkedAt;    // the time line
    QDateTimeAxis* axisBottom;
    QCategoryAxis* axisLeft;

    // Raises EConvertError on a point list that does not read, before anything changes.
    void Fill(const TBetDetailFields& Reply, const TBetMark& Mark, bool LogOdds);
    void ClearSeries();

    // Help on a series (the series as sender) or on the chart; a double click.
    std::function<void(QObject* Sender)> OnHelp;
    std::function<void()> OnDoubleClick;
    bool ChartHelpArmed = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QLineSeries* NewSeries(TColour colour, qreal width, const QString& title);
    QLineSeries* SeriesAt(const QPoint& pos) const;
};

// The chart panel and the bookmaker panel of a shown bet.
class TBetDetailHead : public QObject {
    Q_OBJECT
public:
    static constexpr int Lines = 5;
    // The bet marker that ends the teams caption: " - (BX)".
    static constexpr int MarkerLength = 7;

    // ChartHelp: the help keyword of the chart panel and chart; MarkTitle the title of the
    // time line's series.
    TBetDetailHead(QWidget* ChartParent, QWidget* BookParent, const QString& ChartHelp, const QString& OddsTitle,
                   const QString& MarkTitle);

    TBufferPanel* pnlChart;
    QLabel* lblEvent;
    QLabel* lblTeams;
    // The odds chart, built when first shown or used.
    TChartBuilder chartBuilder;
    TChartPlace* chartPlace;
    TChartPart<TBetChart> chOdds{chartBuilder};
    TBufferPanel* pnlBookmakers;
    QLabel* lblBookmakers;
    std::array<QLabel*, Lines> lblRank;
    std::array<QLabel*, Lines> lblBookmaker;
    std::array<QLabel*, Lines> lblDots;
    std::array<QLabel*, Lines> lblOdds;

    std::array<qint32, Lines> BookmakerIDs{};
    std::array<QString, Lines> BookmakerURLs;

    // Fills the chart (which may raise EConvertError) and then the lines and the captions.
    void Show(const TBetDetailFields& Reply, const TBetMark& Mark, bool LogOdds);
    void ShowBookmakers(const QByteArray& Packed);
    QString TeamsWithoutMarker() const;
    void PlaceLines();

    // A click on bookmaker line Line (0 based); right mouse-up help; a double click on the chart.
    std::function<void(int Line)> OnBookmakerClick;
    std::function<void(QObject* Sender)> OnHelp;
    std::function<void()> OnChartDoubleClick;

    // Gives right mouse-up on Control to OnHelp.
    void WatchHelp(QWidget* Control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THelpWatch* help_;
};

// The list screen of bets with one bet's detail above the grid.
class TfmeBetScreen : public TClientScreen {
    Q_OBJECT
public:
    TfmeBetScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);
    ~TfmeBetScreen() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;

    // ---- controls ----
    TBufferPanel* pnlBet;     // pnlShortlist / pnlFinalized
    QLabel* lblHint;          // lblShortlist / lblFinalized
    TBetDetailHead* Head = nullptr;
    TBufferPanel* pnlControl;
    QCheckBox* cbLogOdds;
    QLabel* lblLogOdds;
    QLabel* lblRecords;
    QSpinBox* edRecords;
    TStateButton* bnShow;

    // ---- state ----
    QPointer<TODDialog> Dialog;
    int CascadeLeft = 0;
    int CascadeTop = 0;
    QSet<int> ExpandedAway;
    QSet<int> ExpandedHome;

    // Opens a URL outside the client; http and https only. Replaceable for tests.
    static std::function<bool(const QUrl&)> UrlOpener;

    // ---- operations ----
    void LoadGridPage();
    void LoadBetDetail();
    void GridEvent(QObject* Sender, int Code);
    void LoadTeamLogos(TfmeTeamRow* Row);
    void ShowOddsDiscovery(const QString& Caption);
    void RefreshOddsDiscovery(const QString& Caption);
    void ShowSelectHint();
    void ShowEmpty();
    // Opens Url outside when it is an http or https address; then the main window goes into
    // its mini-bar. Never reports a failure.
    void OpenOutside(const QString& Url);
    static QString RowCaption(QObject* Row);

protected:
    // ---- what each screen supplies ----
    virtual TGridProxy& ListRequest() const = 0;
    virtual TPageFields& PageFields() const = 0;
    virtual TLogoFields& LogoFields() const = 0;
    virtual TBetDetailFields& DetailFields() const = 0;
    virtual quint8& LogOddsField() const = 0;
    virtual void GetPage() = 0;
    virtual void GetBetDetail() = 0;
    virtual void GetTeamLogos() = 0;
    virtual TBetMark MarkOf() const = 0;
    virtual int GridModeOf() const = 0;
    virtual int RowTypeOf() const = 0;
    virtual qint32 DiscoveryKind() const = 0;
    virtual QString FooterList() const = 0;
    virtual QString EmptyText() const = 0;
    virtual QString HintText() const = 0;
    virtual bool IsOwnHeader(TVirtualFrame* Header) const = 0;
    virtual TVirtualFrame* NewHeader() = 0;
    // The detail came back with a non-zero result.
    virtual void BetDetailFailed(int Code);
    // The detail came back whole: fill what the screen adds to the head.
    virtual void ShowBetDetail();
    virtual void BeforeDetail() {}
    // Whether a reload for the log-odds box counts as a timed refresh (what is shown stays).
    virtual bool LogOddsReloadIsRefresh() const { return false; }
    // The grid's codes beyond the shared ones.
    virtual bool ScreenGridEvent(QObject* Sender, int Code);

    // Builds the shared controls; the screen then adds its own to pnlBet's client area.
    void BuildShared(const QString& ChartHelp, const QString& MarkTitle);
    void Help(QObject* Sender);
    void WatchHelp(QWidget* Control) { Head->WatchHelp(Control); }
    void ResetDetail();
    void RefreshList();
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureHeader();
    void FillGrid();
    void UpdatePager();
    void FocusDialog();
    void PointDialog(const QString& Caption);
};
