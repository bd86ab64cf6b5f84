#pragma once
// One bookmaker of Odds Discovery: its record and the 18-pixel row frame of the provider list.

#include "uqzvFrame.h"
#include "uqzWidgets.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLabel;
class QLineSeries;
class TFlatPanel;
class TImage;
class TStateButton;

// Frame event ids of the row.
namespace DiscoveryRowEvent {
constexpr int None = 0;        // a click on the odds: nothing
constexpr int Help = 12;       // right button on any control
constexpr int Showing = 45;    // the line box was clicked
constexpr int Colour = 46;     // left button on the colour swatch
constexpr int Info = 47;       // left button on the info button
constexpr int Site = 48;       // left button on the logo
}

struct TBookmakerRow {
    TBookmakerRow() = default;
    ~TBookmakerRow();
    TBookmakerRow(const TBookmakerRow&) = delete;
    TBookmakerRow& operator=(const TBookmakerRow&) = delete;

    qint32 BookmakerID = -1;
    QString Name;
    QString Odds;
    QString SiteURL;
    QString InfoURL;
    bool Showing = false;
    int ColourIndex = 0;
    QByteArray Picture;
    // The bookmaker's own line, owned by the row: freed (and taken off its chart) with it.
    QPointer<QLineSeries> Series;

    void FreeSeries();
};

class TfmeDiscoveryRow : public TVirtualFrame {
    Q_OBJECT
public:
    static constexpr int RowHeight = 18;

    explicit TfmeDiscoveryRow(QWidget* parent = nullptr);

    QCheckBox* cbShowing;
    TFlatPanel* pnlColour;
    TStateButton* sbAxes;
    TFlatPanel* pnlBookmaker;
    QLabel* lblBookmaker;   // pnlBookmaker's caption
    TImage* imgBookmaker;
    QLabel* lblOdds;

    // True while the list fills the frame: the line box then fires nothing.
    bool Loading = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
};
