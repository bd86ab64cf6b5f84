#pragma once
// Odds Discovery: how the odds of one match market moved, as the market's best, average and
// worst lines and, on demand, one line per bookmaker; with a readout of date, odds and the
// leading bookmaker under the mouse. It always lives in its own dialog (uiODDialog).

#include "uZVKScreen.h"
#include "uiDiscoveryChart.h"
#include "uiDiscoveryRow.h"
#include "uqzControl.h"

#include <QUrl>

#include <array>
#include <functional>

class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class TBufferPanel;
class TStateButton;

// The record a dialog charts comes from one of these screens.
namespace DiscoveryRecordKind {
constexpr qint32 Search = 0;      // Search and Favourites
constexpr qint32 Shortlist = 3;
constexpr qint32 Finalized = 5;
}

// Markets, the Tags of the market buttons.
namespace DiscoveryMarket {
constexpr qint32 ServerChooses = 0;
constexpr qint32 Back1 = 1;
constexpr qint32 BackX = 2;
constexpr qint32 Back2 = 3;
constexpr qint32 Lay1 = 4;
constexpr qint32 LayX = 5;
constexpr qint32 Lay2 = 6;
constexpr int Count = 6;
}

// A leading bookmaker from Time on.
struct TTopBook {
    TDateTime Time = 0;
    QString Name;
};

// The colour's standard name when it has one, else "$" and eight hexadecimal digits.
QString ColourToText(TColour colour);

class TfmeDiscovery : public TZVKScreen {
    Q_OBJECT
public:
    static constexpr int PaletteSize = 32;
    static const std::array<TColour, PaletteSize> DefaultPalette;

    TfmeDiscovery(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TOwnerEvent OwnerEvent);
    ~TfmeDiscovery() override;

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;
    void GetTitle(QString& Title) override;

    TDiscovery& Discovery() const { return static_cast<TDiscovery&>(*Request); }

    // The keys of every request.
    qint32 RecordKind = DiscoveryRecordKind::Search;
    qint32 RecordID = 0;
    qint32 Market = DiscoveryMarket::ServerChooses;

    std::array<TColour, PaletteSize> Palette;
    TBookmakerRow* PendingRow = nullptr;
    TStringMultiArray Rows;
    bool SettingsApplied = false;
    bool ApplyingSettings = false;
    QString LogoColour;
    TTopBook TopBookProbe;
    TSearchList TopBooks;

    // Opens a URL outside the client; http and https only. Replaceable for tests.
    static std::function<bool(const QUrl&)> UrlOpener;
    // The colour dialog: true with the chosen colour. Replaceable for tests.
    static std::function<bool(QWidget* Parent, TColour& Colour)> ColourChooser;

    // ---- controls ----
    TBufferPanel* pnlControlHigh;
    QLabel* lblMarket;
    QCheckBox* cbMarketBest;
    QCheckBox* cbMarketAverage;
    QCheckBox* cbMarketWorst;
    QCheckBox* cbLogOdds;
    std::array<TStateButton*, DiscoveryMarket::Count> sbMarkets;   // sbB1 ... sbL2, Tag = index + 1
    TBufferPanel* pnlChart;
    QLabel* pnlCaption;   // the chart caption
    TDiscoveryChart* chOdds;
    TBufferPanel* pnlPlays;
    QLabel* lblChartHeader2;
    TBufferPanel* pnlBookmakers;
    TBufferPanel* pnlBookHeader;
    QLabel* lblProviders;
    TStateButton* bnBookPrior;
    TStateButton* bnBookNext;
    TVirtualControl* vcOdds;
    TBufferPanel* pnlControlLow;
    QLabel* capDate;
    QLabel* lblDate;
    QLabel* capOdds;
    QLabel* lblOdds;
    QLabel* capTopBook;
    QLabel* lblTopBook;
    TBufferPanel* pnlAxes;
    QCheckBox* cbLabels;
    QDateEdit* dtDateLow;
    QDateEdit* dtDateHigh;
    QDoubleSpinBox* edOddsLow;
    QDoubleSpinBox* edOddsHigh;
    TStateButton* sbApply;
    TStateButton* sbReset;
    QCheckBox* cbLogos;
    TStateButton* bnRefresh;

    // ---- operations ----
    void LoadDiscovery();
    void RebuildAll();
    void ApplySavedSettings();
    void SaveSettings();
    void ToggleBookmakerSeries(TBookmakerRow* Row, bool Showing);
    void LoadBookmakerSeries();
    void ChooseSeriesColour(TBookmakerRow* Row, TfmeDiscoveryRow* Frame);
    void LoadRowLogo(TBookmakerRow* Row);
    void LoadBookmakerLogos();
    void SelectMarket(int Tag);
    void ClearShowing();
    void UpdateScrollButtons();
    void ResetAxes();
    void ApplyAxes();
    void ChartMouseMove(const QPoint& Pos);
    // The readout at time T (a date-time) and value V.
    void ShowReadout(TDateTime T, double V);
    void OpenOutside(const QString& Url);
    int RowCount() const;
    TBookmakerRow* RowAt(int Index) const;
    // A date edit's value, or false when it is blank.
    static bool DateOfEdit(const QDateEdit* Edit, QDate& Date);
    static void BlankDate(QDateEdit* Edit);

    // Hooks for the dialog: its size and whether it is maximised.
    QWidget* DialogWindow() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PlaceControls();
    void RebuildList();
    void SetAxes();
    void UndoZoomStyle();
    void ZoomStyle();
    void FrameEvent(TVirtualItem Item, int EventID);
    void LoadFrame(TVirtualItem Item);
    void MarketCheck(QCheckBox* Box, QLineSeries* Series);
    void LogOddsChanged();
    void SetOddsCaption();
    void Help(QObject* Sender);
};
