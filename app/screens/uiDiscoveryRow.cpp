/*
 * Builds one bookmaker's row and turns mouse input on its controls into frame events. The
 * constructor makes the controls and installs the row as event filter on them; eventFilter then
 * picks an event id from the control pressed, and FireEvent passes it on. A left click on the line
 * box and both clicks on the info button take another path, through handlers of their own. Place
 * computes the geometry from the row's current size. The record defined alongside owns a chart
 * line, which has to leave its chart before it is deleted.
 */
#include "uiDiscoveryRow.h"

#include "uqzArea.h"
#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

namespace {
// The colour swatch fills itself: the row frames are drawn without their children's
// automatic backgrounds.
class TSwatch : public TFlatPanel {
public:
    using TFlatPanel::TFlatPanel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // A widget takes one active painter at a time, so the inner block destroys this one
            // before the base class paints. The base then draws over the fill.
            QPainter p(this);
            p.fillRect(rect(), ToQColor(Color()));
        }
        TFlatPanel::paintEvent(event);
    }
};
}  // namespace

TBookmakerRow::~TBookmakerRow()
{
    FreeSeries();
}

void TBookmakerRow::FreeSeries()
{
    QLineSeries* s = Series.data();
    // The pointer is emptied before the delete, so a second call, such as the destructor's after
    // an explicit one, finds null and returns. A line already destroyed elsewhere reads as null
    // too, because QPointer follows the object.
    Series.clear();
    if (!s)
        return;
    // removeSeries hands ownership of the line back to the caller, which is why the delete below
    // is still needed.
    if (s->chart())
        s->chart()->removeSeries(s);
    delete s;
}

TfmeDiscoveryRow::TfmeDiscoveryRow(QWidget* parent) : TVirtualFrame(parent)
{
    resize(170, RowHeight);
    SetControlColour(this, 0xFFFFFF);

    cbShowing = new QCheckBox(this);
    cbShowing->setObjectName(QStringLiteral("cbShowing"));
    SetHelpKeyword(cbShowing, QStringLiteral("Show Bookmaker Odds"));
    // clicked follows the user's click and is not emitted by setChecked, so setting the box from
    // code stays silent.
    connect(cbShowing, &QCheckBox::clicked, this, [this] {
        if (!Loading)
            FireEvent(DiscoveryRowEvent::Showing);
    });

    pnlColour = new TSwatch(this);
    pnlColour->SetBorderOuter(fsFlat);
    pnlColour->setObjectName(QStringLiteral("pnlColour"));
    pnlColour->setToolTip(QStringLiteral("Set series colour"));
    SetHelpKeyword(pnlColour, QStringLiteral("Set Series Colour"));
    pnlColour->setCursor(Qt::PointingHandCursor);

    sbAxes = new TStateButton(this);
    sbAxes->setObjectName(QStringLiteral("sbAxes"));
    sbAxes->SetCaption(QStringLiteral("i"));
    sbAxes->DisplayDefault().SetColor(0xE8DCD0);
    sbAxes->DisplayDefault().SetBorderStyle(fsFlat);
    sbAxes->setToolTip(QStringLiteral("Bookmaker info"));
    SetHelpKeyword(sbAxes, QStringLiteral("Bookmaker Info"));
    // This button is missing from the filter list below, so it handles its right click here. It
    // acts on release, while the filtered controls act on press.
    sbAxes->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton)
            FireEvent(DiscoveryRowEvent::Info);
        else if (b == Qt::RightButton) {
            // The event carries just an id, so the keyword is copied to the row first for the
            // receiver to find there.
            SetHelpKeyword(this, HelpKeyword(sbAxes));
            FireEvent(DiscoveryRowEvent::Help);
        }
    };

    pnlBookmaker = new TFlatPanel(this);
    pnlBookmaker->setObjectName(QStringLiteral("pnlBookmaker"));
    SetHelpKeyword(pnlBookmaker, QStringLiteral("Bookmaker Site"));
    lblBookmaker = new TLabel(pnlBookmaker);
    lblBookmaker->setAlignment(Qt::AlignCenter);
    SetHelpKeyword(lblBookmaker, QStringLiteral("Bookmaker Site"));
    imgBookmaker = new TImage(pnlBookmaker);
    imgBookmaker->setObjectName(QStringLiteral("imgBookmaker"));
    SetHelpKeyword(imgBookmaker, QStringLiteral("Bookmaker Site"));
    imgBookmaker->setCursor(Qt::PointingHandCursor);

    lblOdds = new TLabel(this);
    lblOdds->setObjectName(QStringLiteral("lblOdds"));
    lblOdds->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetHelpKeyword(lblOdds, QStringLiteral("Provider Odds"));

    for (QWidget* w : {static_cast<QWidget*>(cbShowing), static_cast<QWidget*>(pnlColour),
                       static_cast<QWidget*>(pnlBookmaker), static_cast<QWidget*>(lblBookmaker),
                       static_cast<QWidget*>(imgBookmaker), static_cast<QWidget*>(lblOdds)})
        w->installEventFilter(this);
    // A hidden widget gets its resize event when it is shown, so the first layout is done by hand.
    Place();
}

// At the default 170 by 18, the logo panel is 170 - 52 - 34 - 2 = 82 wide, the odds start at 134
// and the swatch is 12 high. The logo panel keeps at least 10 pixels in a narrow row.
void TfmeDiscoveryRow::Place()
{
    const int h = height();
    cbShowing->setGeometry(2, 0, 16, h);
    pnlColour->setGeometry(20, 3, 12, h - 6);
    sbAxes->setGeometry(35, 1, 14, h - 2);
    const int oddsWidth = 34;
    const int bookLeft = 52;
    pnlBookmaker->setGeometry(bookLeft, 0, std::max(10, width() - bookLeft - oddsWidth - 2), h);
    lblBookmaker->setGeometry(0, 0, pnlBookmaker->width(), h);
    imgBookmaker->setGeometry(0, 0, pnlBookmaker->width(), h);
    lblOdds->setGeometry(width() - oddsWidth - 2, 0, oddsWidth, h);
}

void TfmeDiscoveryRow::resizeEvent(QResizeEvent* event)
{
    TVirtualFrame::resizeEvent(event);
    Place();
}

// Acts on the press. The second press of a double click has its own event type and goes to the
// base class, so it fires nothing here.
bool TfmeDiscoveryRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return TVirtualFrame::eventFilter(watched, event);
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
        SetHelpKeyword(this, HelpKeyword(watched));
        FireEvent(DiscoveryRowEvent::Help);
        return true;
    }
    if (me->button() != Qt::LeftButton || watched == cbShowing)
        return false;   // the box's own click fires its event
    if (watched == pnlColour)
        FireEvent(DiscoveryRowEvent::Colour);
    else if (watched == imgBookmaker || watched == lblBookmaker || watched == pnlBookmaker)
        FireEvent(DiscoveryRowEvent::Site);
    else if (watched == lblOdds)
        FireEvent(DiscoveryRowEvent::None);
    // Consumes the press, so the control under the mouse does not handle it as well.
    return true;
}
