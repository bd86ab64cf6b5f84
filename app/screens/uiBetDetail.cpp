/*
 * Provides what the bet screens share: a paged grid of bets, and above it the odds chart and
 * bookmaker list of the selected bet. LoadGridPage asks for a page and FillGrid rebuilds the rows;
 * a selection arrives in GridEvent and goes through LoadBetDetail and ShowBetDetail to
 * TBetDetailHead, which fills TBetChart and its bookmaker lines. DetailBetID ties the two halves
 * together: above zero it names the current bet, which refreshes reload and FillGrid selects
 * again. BuildShared must run before the frame is shown or resized, since the other methods use
 * the controls it makes. Odds discovery opens in a separate dialog.
 */
#include "uiBetDetail.h"
#include "uiScreenParts.h"

#include "uiDiscovery.h"
#include "uiFinalizedRow.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiODDialog.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"
#include "uqzDates.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QCategoryAxis>

namespace {

constexpr int ChartPanelHeight = 176;
constexpr int ChartHeight = 140;
constexpr int ControlBarHeight = 36;
constexpr int LineHeight = 18;
// The time line runs past both ends of any odds range.
constexpr double TimeLineReach = 1000;

// The chart's time axis measures x in milliseconds since the epoch, so times pass through here
// before they become points.
qreal MSecs(TDateTime t)
{
    return qreal(DateTimeOf(t).toMSecsSinceEpoch());
}

// The one size is used for both width and height, and the alignment decides which counts: the
// height for a panel at the top or bottom, the width for one at the left.
TBufferPanel* Panel(QWidget* parent, TAlign align, int size, int role)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->resize(size, size);
    SetColourRole(p, role);
    SetAlign(p, align);
    return p;
}


// Spaces around the number are accepted, but empty text, stray characters or a value too large for
// 32 bits give the fallback: " 12 " gives 12, while "12a" does not.
qint32 DecimalOr(const QByteArray& text, qint32 fallback)
{
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

// The record id is the first cell of the row behind the item. An item without a row, or with an
// unreadable id, gives -1, which matches no bet on show because those ids are above zero.
int RecordIDOfItem(const TVirtualItem& item)
{
    const auto* row = static_cast<const TStringArray*>(item.Data);
    return row && !row->isEmpty() ? DecimalOr(row->first(), -1) : -1;
}

// Whether the level-0 item at Index has sub-rows of Group.
bool HasGroup(TVirtualGrid* g, int index, quint16 group)
{
    // Sub-rows follow their level-0 item directly, so the search ends at the next level-0 item and
    // does not stray into another record's rows.
    for (int j = index + 1; j < g->ItemCount() && g->GetItem(j).Level > 0; ++j)
        if (g->GetItem(j).Group == group)
            return true;
    return false;
}

}   // namespace

TStateButton* NewBetButton(QWidget* Parent, const QString& Name, const QString& Caption, const QString& Help)
{
    auto* b = new TStateButton(Parent);
    b->setObjectName(Name);
    b->SetCaption(Caption);
    b->DisplayDefault().SetColor(0xE8DCD0);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    SetHelpKeyword(b, Help);
    return b;
}


// ---- TBetChart ----

TBetChart::TBetChart(QWidget* parent) : QChartView(new QChart, parent)
{
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 4, 6, 2));
    chart->setBackgroundRoundness(0);
    setRenderHint(QPainter::Antialiasing, false);

    axisBottom = new QDateTimeAxis(chart);
    axisBottom->setVisible(false);
    axisLeft = new QCategoryAxis(chart);
    axisLeft->setLinePenColor(Qt::gray);
    QPen grid(ToQColor(0xDDDDDD));
    grid.setStyle(Qt::DotLine);
    axisLeft->setGridLinePen(grid);
    StyleValueAxis(axisLeft);
    // Both axes must belong to the chart before NewSeries attaches the lines to them.
    chart->addAxis(axisBottom, Qt::AlignBottom);
    chart->addAxis(axisLeft, Qt::AlignLeft);

    seAverage = NewSeries(AverageLineColour, 1, QStringLiteral("Average Odds Series"));
    seWorst = NewSeries(MarketLineColour, 2, QStringLiteral("Worst Odds Series"));
    seBest = NewSeries(MarketLineColour, 2, QStringLiteral("Best Odds Series"));
    // These two lines get their names and help keywords from TBetDetailHead, since they depend on
    // the screen. Until then the empty keyword makes a click on them count as a click on the
    // chart.
    seOddsTaken = NewSeries(0x000000, 1, QString());
    seMarkedAt = NewSeries(AverageLineColour, 1, QString());
}

QLineSeries* TBetChart::NewSeries(TColour colour, qreal width, const QString& title)
{
    auto* s = new QLineSeries(chart());
    QPen pen(ToQColor(colour));
    pen.setWidthF(width);
    s->setPen(pen);
    s->setName(title);
    SetHelpKeyword(s, title);
    chart()->addSeries(s);
    s->attachAxis(axisBottom);
    s->attachAxis(axisLeft);
    return s;
}

void TBetChart::ClearSeries()
{
    for (QLineSeries* s : {seBest, seWorst, seAverage, seOddsTaken, seMarkedAt})
        s->clear();
}

void TBetChart::Fill(const TBetDetailFields& Reply, const TBetMark& Mark, bool LogOdds)
{
    // Every list is read before the chart changes.
    const std::vector<TChartPoint> average = ReadStrictPoints(Reply.AveragePoints);
    const std::vector<TChartPoint> worst = ReadStrictPoints(Reply.WorstPoints);
    const std::vector<TChartPoint> best = ReadStrictPoints(Reply.BestPoints);

    ClearSeries();
    // The limits may arrive in either order, so they are sorted before they reach the axis.
    // LogOdds merely picks the number format; the odds themselves are plotted as received.
    const double low = qMin(Reply.LowestOdds, Reply.HighestOdds);
    const double high = qMax(Reply.LowestOdds, Reply.HighestOdds);
    SetValueAxis(axisLeft, low, high, QLatin1String(LogOdds ? DiscoveryFormat::LogOdds : DiscoveryFormat::Odds));
    axisBottom->setRange(DateTimeOf(qMin(Reply.FirstTime, Reply.LastTime)),
                         DateTimeOf(qMax(Reply.FirstTime, Reply.LastTime)));

    seAverage->replace(StairsPoints(average));
    seWorst->replace(StairsPoints(worst));
    seBest->replace(StairsPoints(best));
    // Two points make a level line at the bet's own odds across the whole time span.
    seOddsTaken->replace({{MSecs(Reply.FirstTime), Mark.Odds}, {MSecs(Reply.LastTime), Mark.Odds}});
    const qreal at = MSecs(Mark.At);
    // The points share one x, which makes an upright line through the moment of the bet. Running
    // far past the odds range, it reaches the top and bottom of the plot even where the axis is
    // wider than the odds.
    seMarkedAt->replace({{at, -TimeLineReach}, {at, Reply.LowestOdds}, {at, Reply.HighestOdds}, {at, TimeLineReach}});
}

// Finds the line under the mouse, with a tolerance of 4 pixels. Mapping a second point 4 pixels
// away turns that distance into axis units: where a pixel is worth 0.01 odds, dy is 0.04 and a
// click at 2.03 still hits a level line at 2.00. The lines share both axes, so one mapping serves
// them all. Where lines overlap, the first in the loop wins, so best odds come before worst and
// average.
QLineSeries* TBetChart::SeriesAt(const QPoint& pos) const
{
    const QPointF value = chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)));
    const QPointF probe = chart()->mapToValue(chart()->mapFromScene(mapToScene(pos + QPoint(4, 4))));
    const double dx = qAbs(probe.x() - value.x());
    const double dy = qAbs(probe.y() - value.y());
    for (QLineSeries* s : {seBest, seWorst, seAverage, seOddsTaken, seMarkedAt}) {
        const QList<QPointF> pts = s->points();
        for (int i = 1; i < pts.size(); ++i) {
            const QPointF a = pts[i - 1];
            const QPointF b = pts[i];
            // A segment is taken as either level or upright, which holds for stepped lines; a
            // sloping one would be tested as if it stood upright at its first point.
            const bool horizontal = qAbs(a.y() - b.y()) < 1e-12;
            if (horizontal && value.x() >= qMin(a.x(), b.x()) - dx && value.x() <= qMax(a.x(), b.x()) + dx &&
                qAbs(value.y() - a.y()) <= dy)
                return s;
            if (!horizontal && qAbs(value.x() - a.x()) <= dx && value.y() >= qMin(a.y(), b.y()) - dy &&
                value.y() <= qMax(a.y(), b.y()) + dy)
                return s;
        }
    }
    return nullptr;
}

void TBetChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        ChartHelpArmed = true;
    // Accepting the press keeps it from the parent widget and brings the matching release back to
    // this view.
    event->accept();
}

void TBetChart::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release whose press began elsewhere finds the flag unset and gives no help.
    if (event->button() != Qt::RightButton || !ChartHelpArmed)
        return;
    ChartHelpArmed = false;
    // A series' help stands in for the chart's.
    QLineSeries* series = SeriesAt(event->position().toPoint());
    // A line without a help keyword has nothing to show, so the chart answers for it.
    if (series && HelpKeyword(series).isEmpty())
        series = nullptr;
    Fire(OnHelp, series ? static_cast<QObject*>(series) : static_cast<QObject*>(this));
}

void TBetChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        Fire(OnDoubleClick);
}

// ---- TBetDetailHead ----

TBetDetailHead::TBetDetailHead(QWidget* ChartParent, QWidget* BookParent, const QString& ChartHelp,
                               const QString& OddsTitle, const QString& MarkTitle)
    : QObject(ChartParent), help_(new THelpWatch(this, [this](QObject* control) { Fire(OnHelp, control); }))
{
    pnlChart = Panel(ChartParent, alTop, ChartPanelHeight, crWindow);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    SetHelpKeyword(pnlChart, ChartHelp);
    lblEvent = NamedLabel(pnlChart, QStringLiteral("lblEvent"), QString(), QStringLiteral("Chart Event Name"));
    lblTeams = NamedLabel(pnlChart, QStringLiteral("lblTeams"), QString(), QStringLiteral("Chart Team Names"));
    for (QLabel* l : {lblEvent, lblTeams}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        l->resize(100, LineHeight);
        SetAlign(l, alTop);
        WatchHelp(l);
    }
    chartPlace = new TChartPlace(pnlChart, chartBuilder);
    chartPlace->resize(100, ChartHeight);
    SetAlign(chartPlace, alClient);
    // The titles are captured by value because the builder runs after the constructor has
    // returned, when its reference parameters may be gone. The chart is made on first use,
    // normally when Show calls Fill.
    chartBuilder.SetBuild([this, ChartHelp, OddsTitle, MarkTitle] {
        auto* chart = new TBetChart(chartPlace);
        chOdds = chart;
        chart->setObjectName(QStringLiteral("chOdds"));
        SetHelpKeyword(chart, ChartHelp);
        chart->seOddsTaken->setName(OddsTitle);
        SetHelpKeyword(chart->seOddsTaken, OddsTitle);
        chart->seMarkedAt->setName(MarkTitle);
        SetHelpKeyword(chart->seMarkedAt, MarkTitle);
        chart->OnHelp = [this](QObject* s) { Fire(OnHelp, s); };
        chart->OnDoubleClick = [this] { Fire(OnChartDoubleClick); };
        chartPlace->Hold(chart);
    });
    WatchHelp(pnlChart);

    const QString bookHelp = QStringLiteral("Bookmaker Odds");
    pnlBookmakers = Panel(BookParent, alLeft, 200, crWindow);
    pnlBookmakers->setObjectName(QStringLiteral("pnlBookmakers"));
    SetHelpKeyword(pnlBookmakers, bookHelp);
    WatchHelp(pnlBookmakers);
    lblBookmakers = NamedLabel(pnlBookmakers, QStringLiteral("lblBookmakers"), QStringLiteral("Bookmakers"), bookHelp);
    QFont bold = lblBookmakers->font();
    bold.setBold(true);
    lblBookmakers->setFont(bold);
    WatchHelp(lblBookmakers);
    for (int i = 0; i < Lines; ++i) {
        const QString n = QString::number(i + 1);
        lblRank[size_t(i)] = NamedLabel(pnlBookmakers, QStringLiteral("lblRank") + n, n, bookHelp);
        lblBookmaker[size_t(i)] = NamedLabel(pnlBookmakers, QStringLiteral("lblBookmaker") + n, QString(), bookHelp);
        QFont link = lblBookmaker[size_t(i)]->font();
        link.setUnderline(true);
        lblBookmaker[size_t(i)]->setFont(link);
        lblBookmaker[size_t(i)]->setCursor(Qt::PointingHandCursor);
        lblDots[size_t(i)] = NamedLabel(pnlBookmakers, QStringLiteral("lblDots") + n, QString(), bookHelp);
        lblOdds[size_t(i)] = NamedLabel(pnlBookmakers, QStringLiteral("lblOdds") + n, QString(), bookHelp);
        lblOdds[size_t(i)]->setAlignment(Qt::AlignCenter);
        for (QLabel* l : {lblRank[size_t(i)], lblBookmaker[size_t(i)], lblDots[size_t(i)], lblOdds[size_t(i)]})
            WatchHelp(l);
        lblRank[size_t(i)]->hide();
        lblDots[size_t(i)]->hide();
    }
    PlaceLines();
}

void TBetDetailHead::WatchHelp(QWidget* Control)
{
    Control->installEventFilter(this);
    // A spin box with its parts: the mouse lands on its inner edit, not on the spin box.
    help_->Watch(Control, QString(), {}, qobject_cast<QAbstractSpinBox*>(Control) != nullptr);
}

// Reports a left click on a bookmaker's name with its index counted from 0, and ignores lines
// without a name. Context menu events stop here, as the right button is used for help.
bool TBetDetailHead::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            for (int i = 0; i < Lines; ++i)
                if (watched == lblBookmaker[size_t(i)] && !lblBookmaker[size_t(i)]->text().isEmpty()) {
                    Fire(OnBookmakerClick, i);
                    return true;
                }
        }
    } else if (event->type() == QEvent::Resize && watched == pnlBookmakers) {
        PlaceLines();
    } else if (event->type() == QEvent::ContextMenu) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Lays each line out as rank, name, dots and odds. In a panel 300 wide, a name 100 wide puts the
// dots at 132 with 104 to fill, and the odds at 236. Long names are cut to leave room for the
// odds. The widths come from the name texts, so this must run again after they change.
void TBetDetailHead::PlaceLines()
{
    const int w = pnlBookmakers->width();
    lblBookmakers->setGeometry(8, 6, qMax(0, w - 16), LineHeight);
    const int oddsWidth = 56;
    for (int i = 0; i < Lines; ++i) {
        const int top = 28 + i * (LineHeight + 2);
        lblRank[size_t(i)]->setGeometry(8, top, 16, LineHeight);
        const int nameWidth = qMin(lblBookmaker[size_t(i)]->sizeHint().width(), qMax(0, w - 40 - oddsWidth - 16));
        lblBookmaker[size_t(i)]->setGeometry(28, top, nameWidth, LineHeight);
        const int dotsLeft = 28 + nameWidth + 4;
        const int dotsWidth = qMax(0, w - oddsWidth - 8 - dotsLeft);
        lblDots[size_t(i)]->setGeometry(dotsLeft, top, dotsWidth, LineHeight);
        const QFontMetrics fm(lblDots[size_t(i)]->font());
        // A font that reports no width for a dot must not lead to a division by zero below.
        const int dotWidth = qMax(1, fm.horizontalAdvance(QLatin1Char('.')));
        lblDots[size_t(i)]->setText(QString(dotsWidth / dotWidth, QLatin1Char('.')));
        lblOdds[size_t(i)]->setGeometry(w - oddsWidth - 8, top, oddsWidth, LineHeight);
    }
}

// The cells of a row are id, name, address and odds. Every line is rewritten: where a row or cell
// is missing the text becomes empty and the id 0, so nothing of the previous bet stays behind.
// Rows beyond the last line are ignored.
void TBetDetailHead::ShowBookmakers(const QByteArray& Packed)
{
    TStringMultiArray rows;
    if (!Packed.isEmpty())
        TSplice::Unpack(Packed, rows);
    for (int i = 0; i < Lines; ++i) {
        const TStringArray row = i < rows.size() ? rows[i] : TStringArray();
        auto cell = [&row](int k) { return k < row.size() ? row[k] : QByteArray(); };
        const QString name = QString::fromUtf8(cell(1));
        lblBookmaker[size_t(i)]->setText(name);
        lblOdds[size_t(i)]->setText(QString::fromUtf8(cell(3)));
        lblRank[size_t(i)]->setVisible(!name.isEmpty());
        lblDots[size_t(i)]->setVisible(!name.isEmpty());
        BookmakerIDs[size_t(i)] = DecimalOr(cell(0), 0);
        BookmakerURLs[size_t(i)] = QString::fromUtf8(cell(2));
    }
    PlaceLines();
}

void TBetDetailHead::Show(const TBetDetailFields& Reply, const TBetMark& Mark, bool LogOdds)
{
    // The chart goes first because reading its points can fail; the bookmakers and captions then
    // still stand untouched.
    chOdds->Fill(Reply, Mark, LogOdds);
    ShowBookmakers(Reply.Bookmakers);
    lblEvent->setText(Reply.EventCaption);
    lblTeams->setText(Reply.TeamsCaption);
}

QString TBetDetailHead::TeamsWithoutMarker() const
{
    // Cuts the marker off the end of the caption; a text shorter than the marker becomes empty.
    return lblTeams->text().chopped(qMin<qsizetype>(MarkerLength, lblTeams->text().size()));
}

// ---- TfmeBetScreen ----

std::function<bool(const QUrl&)> TfmeBetScreen::UrlOpener = [](const QUrl& url) {
    // The opener is a static shared by the bet screens, so replacing it changes how all of them
    // open pages. OpenOutside copes with an empty one.
    return QDesktopServices::openUrl(url);
};

TfmeBetScreen::TfmeBetScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
}

TfmeBetScreen::~TfmeBetScreen()
{
    // The callback set in ShowFrame captures this screen, so it must not outlive it in the grid.
    if (Grid && Grid->OnCallback)
        Grid->OnCallback = nullptr;
}

void TfmeBetScreen::BuildShared(const QString& ChartHelp, const QString& MarkTitle)
{
    resize(600, 260);
    SetColourRole(this, crWindow);

    pnlControl = Panel(this, alBottom, ControlBarHeight, crWindow);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    SetHelpKeyword(pnlControl, QStringLiteral("Control Bar"));
    pnlBet = Panel(this, alClient, 100, crWindow);
    pnlBet->hide();
    lblHint = new TLabel(this);
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setWordWrap(true);
    lblHint->hide();

    // The chart's help keyword also decides the name of the odds line, so changing the text
    // "Shortlist Chart" at the caller changes that name too.
    Head = new TBetDetailHead(pnlBet, pnlBet, ChartHelp, ChartHelp == QLatin1String("Shortlist Chart")
                                                             ? QStringLiteral("Odds Shortlisted Series")
                                                             : QStringLiteral("Odds Taken Series"),
                              MarkTitle);
    Head->OnHelp = [this](QObject* s) { Help(s); };
    Head->OnChartDoubleClick = [this] { Guarded([&] { RefreshOddsDiscovery(Head->TeamsWithoutMarker()); }); };

    cbLogOdds = new QCheckBox(pnlControl);
    cbLogOdds->setObjectName(QStringLiteral("cbLogOdds"));
    SetHelpKeyword(cbLogOdds, QStringLiteral("Log Odds"));
    lblLogOdds = NamedLabel(pnlControl, QStringLiteral("lblLogOdds"), QStringLiteral("Log Odds"), QStringLiteral("Log Odds"));
    lblRecords = NamedLabel(pnlControl, QStringLiteral("lblRecords"), QStringLiteral("Records"), QStringLiteral("Records Field"));
    edRecords = new QSpinBox(pnlControl);
    edRecords->setObjectName(QStringLiteral("edRecords"));
    // Wider than the page limits: what is typed beyond them is brought back into them when sent.
    edRecords->setRange(0, 99999);
    edRecords->setValue(10);
    edRecords->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edRecords->setAlignment(Qt::AlignRight);
    SetColourRole(edRecords, crField);
    SetHelpKeyword(edRecords, QStringLiteral("Records Field"));
    edRecords->installEventFilter(this);
    bnShow = NewBetButton(pnlControl, QStringLiteral("bnShow"), QStringLiteral("Show"), QStringLiteral("Show Button"));
    bnShow->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            Guarded([&] {
                // Sort order or page size may have changed since the last page, so Show starts
                // again from the first one. LoadGridPage copies the action into the request, so it
                // is set beforehand.
                Grid->PageAction = PageAction::First;
                RunRequest([&] { LoadGridPage(); });
            });
        else if (button == Qt::RightButton)
            Help(bnShow);
    };
    // The clicked signal comes from the user alone; setChecked in ShowFrame does not raise it, so
    // restoring the setting loads nothing.
    connect(cbLogOdds, &QCheckBox::clicked, this, [this] {
        if (DetailFields().DetailBetID <= 0)
            return;
        const bool wasInRefresh = InRefresh;
        // InRefresh is changed for this one reload, and the guard puts it back even if the request
        // throws.
        const auto restore = qScopeGuard([&] { InRefresh = wasInRefresh; });
        if (LogOddsReloadIsRefresh())
            InRefresh = true;
        Guarded([&] { RunRequest([&] { LoadBetDetail(); }); });
    });
    for (QWidget* w : std::initializer_list<QWidget*>{pnlControl, cbLogOdds, lblLogOdds, lblRecords, edRecords})
        WatchHelp(w);

    cbLogOdds->setGeometry(8, 10, 18, 18);
    lblLogOdds->setGeometry(28, 10, 60, 18);
    lblRecords->setGeometry(104, 10, 52, 18);
    edRecords->setGeometry(158, 8, 48, 21);
    bnShow->setGeometry(214, 7, 60, 23);
}

void TfmeBetScreen::Help(QObject* Sender)
{
    Fire(OwnerEvent, Sender, TOwnerCode::Help);
}

bool TfmeBetScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edRecords && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the records box does the same as the Show button, and the key goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([&] {
                Grid->PageAction = PageAction::First;
                RunRequest([&] { LoadGridPage(); });
            });
            return true;
        }
    }
    return TClientScreen::eventFilter(watched, event);
}

void TfmeBetScreen::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    // Head and lblHint come from BuildShared, so they must exist before a resize event arrives.
    // The bookmakers take half the width; the hint keeps a margin of 8 at the sides and stays
    // clear of the control bar.
    Head->pnlBookmakers->resize(width() / 2, Head->pnlBookmakers->height());
    lblHint->setGeometry(8, 24, qMax(0, width() - 16), qMax(0, height() - pnlControl->height() - 32));
}

void TfmeBetScreen::ShowFrame()
{
    TClientScreen::ShowFrame();
    Grid->Mode = quint8(GridModeOf());
    Grid->OnCallback = [this](QObject* s, int c) { GridEvent(s, c); };
    Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::GridShown);
    ShowSelectHint();
    // The saved settings must reach the controls and the grid before the load, because
    // LoadGridPage copies them back from there; the other way round, old control values would
    // overwrite them.
    edRecords->setValue(PageFields().RecordsPerPage);
    cbLogOdds->setChecked(LogOddsField() != 0);
    Grid->SortIndex = PageFields().SortIndex;
    RunRequest([&] { LoadGridPage(); });
    edRecords->setFocus();
    // Puts the caret after the number with nothing selected, so typing adds to it instead of
    // replacing it.
    if (auto* line = edRecords->findChild<QLineEdit*>())
        line->end(false);
}

void TfmeBetScreen::HideFrame()
{
    // Saves the settings for the next ShowFrame, with the number of records brought within its
    // limits.
    PageFields().RecordsPerPage = RecordsPerPageIn(edRecords);
    LogOddsField() = cbLogOdds->isChecked() ? 1 : 0;
    pnlBet->hide();
    lblHint->hide();
    if (Grid) {
        Grid->Reset();
        Grid->OnCallback = nullptr;
    }
    TClientScreen::HideFrame();
}

void TfmeBetScreen::Command(int Code)
{
    if (Code != TCommandCode::Refresh)
        return;
    // With no bet on show there is no detail to renew, and just the list is loaded again.
    if (DetailFields().DetailBetID > 0)
        RunRequest([&] { LoadBetDetail(); });
    Grid->PageAction = PageAction::Same;
    RunRequest([&] { LoadGridPage(); });
}

void TfmeBetScreen::ShowSelectHint()
{
    lblHint->setText(HintText());
    pnlBet->hide();
    lblHint->show();
}

void TfmeBetScreen::ShowEmpty()
{
    // With no records there is nothing to pick, so the owner is told to hide the grid and the hint
    // area explains why.
    Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::GridHidden);
    lblHint->setText(EmptyText());
    pnlBet->hide();
    lblHint->show();
}

void TfmeBetScreen::EnsureHeader()
{
    // The grid is shared with other screens and may still carry their header. Keeping our own when
    // it is already there saves rebuilding it for each page; a new one needs the footer's caption
    // and the button colours set again.
    if (IsOwnHeader(Grid->gdMain->Header()))
        return;
    Grid->gdMain->SetHeader(NewHeader());
    if (auto* footer = qobject_cast<TfmeGridFooter*>(Grid->gdMain->Footer()))
        footer->SetCaption(TfmeGridFooter::CaptionFor(FooterList()));
    Grid->ApplyButtonColours();
}

void TfmeBetScreen::LoadGridPage()
{
    Grid->BeginUpdate();
    // Unlocks the grid on each way out, including the early return after a failed request and an
    // exception.
    const auto unlock = qScopeGuard([this] { Grid->EndUpdate(); });
    EnsureHeader();
    TPageFields& page = PageFields();
    // A refresh repeats the last sort order and page size, so an edit the user has not yet sent
    // with Show is left alone.
    if (!InRefresh) {
        page.SortIndex = Grid->SortIndex;
        page.RecordsPerPage = RecordsPerPageIn(edRecords);
    }
    page.PageAction = Grid->PageAction;
    GetPage();
    if (ListRequest().Result != TProxyResult::OK) {
        // The rows already in the grid stay, since FillGrid is not reached.
        ShowMessageForCode(ListRequest().Result);
        return;
    }
    FillGrid();
}

void TfmeBetScreen::FillGrid()
{
    TStringMultiArray rows;
    if (!ListRequest().Grid.isEmpty())
        TSplice::Unpack(ListRequest().Grid, rows);
    TVirtualGrid* g = Grid->gdMain;
    const int top = g->TopIndex();
    // Notes which records have a group open, by id because positions change with the new rows.
    // Group 1 is looked at first, so a record is remembered for one group at most. Records missing
    // from the new page are forgotten when the sets are cleared below.
    for (int i = 0; i < g->ItemCount(); ++i) {
        const TVirtualItem& item = g->GetItem(i);
        if (item.Level != 0)
            continue;
        const int id = RecordIDOfItem(item);
        if (HasGroup(g, i, 1) && g->IsExpanded(i, 1))
            ExpandedHome.insert(id);
        else if (HasGroup(g, i, 2) && g->IsExpanded(i, 2))
            ExpandedAway.insert(id);
    }
    g->BeginUpdate();
    g->Clear();
    // Trusts neither number alone: a count of 10 with 8 rows adds 8, and a negative count adds
    // none.
    const int count = qMin<qsizetype>(qMax(0, ListRequest().Count), rows.size());
    for (int r = 0; r < count; ++r)
        Grid->AddRow(RowTypeOf(), rows[r]);
    // Everything is folded first, so that afterwards just the remembered groups are open.
    g->ContractLevel(0, 1, true);
    g->ContractLevel(0, 2, true);
    g->EndUpdate();
    UpdatePager();

    for (int i = 0; i < g->ItemCount(); ++i) {
        const TVirtualItem& item = g->GetItem(i);
        if (item.Level != 0)
            continue;
        const int id = RecordIDOfItem(item);
        if (ExpandedHome.contains(id))
            g->Expand(i, 1, false);
        else if (ExpandedAway.contains(id))
            g->Expand(i, 2, false);
    }
    ExpandedHome.clear();
    ExpandedAway.clear();
    // The old scroll position makes sense only when the same page was loaded again.
    if (Grid->PageAction == PageAction::Same)
        g->ScrollTo(top);
    const int shown = DetailFields().DetailBetID;
    // Selects the bet on show again; if it is not on this page, no row is selected here.
    if (shown >= 1)
        for (int i = 0; i < g->ItemCount(); ++i) {
            const TVirtualItem& item = g->GetItem(i);
            if (item.Level == 0 && RecordIDOfItem(item) == shown) {
                g->SetSelected(i);
                break;
            }
        }
}

void TfmeBetScreen::UpdatePager()
{
    auto* pager = qobject_cast<TfmeGridHeader*>(Grid->gdMain->OuterHeader());
    const TPageFields& page = PageFields();
    const int count = ListRequest().Count;
    if (pager)
        pager->SetShowing(TfmeGridHeader::ShowingText(page.FirstRecord, count, page.TotalRecords));
    // Besides an empty page, this also covers a negative count.
    if (count <= 0)
        ShowEmpty();
    if (pager)
        pager->SetSort(Grid->SortOrderText());
}

void TfmeBetScreen::GridEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case GridCallback::Page:
        RunRequest([&] { LoadGridPage(); });
        break;
    case GridCallback::Selected:
        // Refilling the rows during a refresh can touch the selection; a selection reported then
        // does not ask for the bet again.
        if (!InRefresh)
            RunRequest([&] { LoadBetDetail(); });
        break;
    case GridCallback::Help:
        Help(Sender);
        break;
    case GridCallback::TeamLogos:
        if (auto* row = qobject_cast<TfmeTeamRow*>(Sender))
            LoadTeamLogos(row);
        break;
    case GridCallback::Examine:
        ShowOddsDiscovery(RowCaption(Sender));
        break;
    case GridCallback::Reexamine:
        RefreshOddsDiscovery(RowCaption(Sender));
        break;
    default:
        ScreenGridEvent(Sender, Code);
        break;
    }
}

// Takes the codes GridEvent does not handle itself; this version does nothing with them.
bool TfmeBetScreen::ScreenGridEvent(QObject*, int)
{
    return false;
}

// Joins the two team names as "Home vs Away" for the dialog's caption. A sender of another row
// type leaves both sides empty.
QString TfmeBetScreen::RowCaption(QObject* Row)
{
    QLabel* home = nullptr;
    QLabel* away = nullptr;
    if (auto* r = qobject_cast<TfmeShortlistRow*>(Row)) {
        home = r->lblHome;
        away = r->lblAway;
    } else if (auto* f = qobject_cast<TfmeFinalizedRow*>(Row)) {
        home = f->lblHome;
        away = f->lblAway;
    }
    return (home ? home->text() : QString()) + QStringLiteral(" vs ") + (away ? away->text() : QString());
}

void TfmeBetScreen::LoadBetDetail()
{
    TBetDetailFields& d = DetailFields();
    // The bet is marked as current before the request goes out, so a failed or unreadable reply
    // has to take the mark back through ResetDetail.
    d.DetailBetID = Grid->RecordID;
    LogOddsField() = cbLogOdds->isChecked() ? 1 : 0;
    BeforeDetail();
    GetBetDetail();
    if (ListRequest().Result != TProxyResult::OK) {
        BetDetailFailed(ListRequest().Result);
        return;
    }
    try {
        ShowBetDetail();
    } catch (...) {
        // A reply that does not read shows no bet, and none stays marked as shown.
        ResetDetail();
        // Thrown on so that the caller can still report the failure once the mark is gone.
        throw;
    }
}

void TfmeBetScreen::ResetDetail()
{
    // With 0 here, a refresh and the log odds box no longer reload a detail, and FillGrid selects
    // no row.
    DetailFields().DetailBetID = 0;
    // The area above the grid is never blank: with no bet, the hint takes its place (the
    // reload that follows puts the empty-list text there when nothing is left).
    ShowSelectHint();
}

void TfmeBetScreen::RefreshList()
{
    Grid->PageAction = PageAction::Same;
    RunRequest([&] { LoadGridPage(); });
}

void TfmeBetScreen::BetDetailFailed(int Code)
{
    // Resetting comes before the reload, so FillGrid does not select the failed bet again. The
    // list is loaded because the failure may mean that its rows are out of date.
    ResetDetail();
    ShowMessageForCode(Code);
    RefreshList();
}

void TfmeBetScreen::ShowBetDetail()
{
    Head->Show(DetailFields(), MarkOf(), cbLogOdds->isChecked());
}

void TfmeBetScreen::OpenOutside(const QString& Url)
{
    // Strict parsing makes a malformed address invalid instead of repairing it, and what does not
    // pass as a web address is dropped without a message. The owner is told to go to mini mode
    // only if the opener reports success.
    const QUrl url(Url.trimmed(), QUrl::StrictMode);
    if (!IsWebUrl(url))
        return;
    try {
        if (UrlOpener && UrlOpener(url))
            Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::MiniMode);
    } catch (...) {
        // Opening a page outside never reports a failure.
    }
}

void TfmeBetScreen::LoadTeamLogos(TfmeTeamRow* Row)
{
    ShowTeamLogos(Row, ListRequest(), LogoFields(), [this] { GetTeamLogos(); });
}

void TfmeBetScreen::PointDialog(const QString& Caption)
{
    // Needs Dialog and its DiscoveryScreen to be set. ShowFrame comes last because it works on the
    // record named just before it.
    Dialog->lblTeams->setText(Caption);
    TfmeDiscovery* d = Dialog->DiscoveryScreen;
    d->RecordKind = DiscoveryKind();
    d->RecordID = Grid->RecordID;
    d->Market = DiscoveryMarket::ServerChooses;
    d->ShowFrame();
}

void TfmeBetScreen::ShowOddsDiscovery(const QString& Caption)
{
    DetailFields().DetailBetID = Grid->RecordID;
    QPointer<TODDialog> dialog = new TODDialog(this, [this](TODDialog* closed) {
        // An older dialog may close after a newer one has opened; the check keeps it from clearing
        // the pointer to the newer one.
        if (closed == Dialog)
            Dialog = nullptr;
    });
    // Set before the dialog is filled, since PointDialog reaches it through this member.
    Dialog = dialog;
    try {
        dialog->DiscoveryScreen =
            new TfmeDiscovery(dialog, dialog, alClient, MessageRequest, [this](QObject* s, int c) {
                // Help is the one request from the discovery screen that is passed to this
                // screen's owner; its other codes stop here.
                if (c == TOwnerCode::Help)
                    Fire(OwnerEvent, s, c);
            });
        PointDialog(Caption);
        dialog->move(CascadeLeft, CascadeTop);
        dialog->BringSkinToFront();
        dialog->show();
        // Each new dialog opens a little further right and down. From 0 the left edge runs 9, 18,
        // 27, 36, 45; the next step, 54, is past 50, so the seventh dialog is back in the corner.
        CascadeLeft += 9;
        CascadeTop += 26;
        if (CascadeLeft > 50) {
            CascadeLeft = 0;
            CascadeTop = 0;
        }
        FocusDialog();
    } catch (...) {
        // The half-built dialog is removed and the failure ends here. The QPointer gives null if
        // the dialog is already gone, and deleting null does nothing.
        delete dialog.data();
        Dialog = nullptr;
    }
}

void TfmeBetScreen::RefreshOddsDiscovery(const QString& Caption)
{
    // Points the latest dialog at the selected record instead of opening another; without one it
    // opens a new dialog.
    if (!Dialog) {
        ShowOddsDiscovery(Caption);
        return;
    }
    DetailFields().DetailBetID = Grid->RecordID;
    try {
        PointDialog(Caption);
    } catch (const Exception&) {
        // The dialog stays open, but it is not brought to the front.
        return;
    }
    FocusDialog();
}

void TfmeBetScreen::FocusDialog()
{
    // After the mouse action that opened the dialog has ended.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call runs later from the event loop, and the dialog may have been closed by
            // then, so it is tested again.
            if (Dialog) {
                Dialog->activateWindow();
                Dialog->setFocus();
            }
        },
        Qt::QueuedConnection);
}
