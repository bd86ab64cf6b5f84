/*
 * Shows how a bookmaker market's odds moved over time: a line chart beside a scrolling list of
 * providers, with bars to pick the market, the lines and the axis bounds. The controls write their
 * choices into one shared request object, a request runs, and its answer is unpacked from that
 * same object to rebuild the list, the top-book table, the axes and the lines. Saved settings come
 * back with the first answer, so they go into the controls after it and before the first rebuild;
 * they are written back on hiding. A provider's own line is fetched when its box is ticked and
 * belongs to its row, so a rebuilt list starts without those lines. Code that loads data can throw
 * EAbort after a failed request, which is why the event handlers wrap it in Guarded.
 */
#include "uiDiscovery.h"
#include "uqzOLEControl.h"

#include "uqzControl.h"
#include "uqzDates.h"
#include "uqzForm.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QLineSeries>

#include <cmath>

namespace {

constexpr TColour ControlBarColour = 0xC1A283;
constexpr int BookmakerColumnWidth = 179;
// Room the 32 colour texts are written into before the table's header goes in front.
constexpr int PaletteGrowBy = 512;
// The date edits' minimum doubles as their empty state, so this day itself can't be entered as an
// axis bound.
const QDate BlankDateValue(1900, 1, 1);
// Prefix of the logo keys in the shared lookup: provider 17 is stored under "Book17".
const QByteArray BookKey = QByteArrayLiteral("Book");

// The standard colour names, in the order their texts are chosen.
constexpr const char* StandardColourNames[] = {
    "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
    "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue", "clCream",
    "clMedGray",
};

// An odds edit: "0.##", blank at -1.
class TOddsEdit : public QDoubleSpinBox {
public:
    explicit TOddsEdit(QWidget* parent) : QDoubleSpinBox(parent)
    {
        // The minimum must be the value that means blank, because Qt shows the special text at the
        // minimum and nowhere else. The text is a space since an empty one switches the feature
        // off.
        setRange(-1, 1000000);
        setDecimals(2);
        setSpecialValueText(QStringLiteral(" "));
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setValue(-1);
    }

protected:
    QString textFromValue(double value) const override
    {
        // QDoubleSpinBox would pad to its two decimals; this uses the format the chart's left axis
        // has for plain odds, so edit and axis read alike.
        return FormatFloat(QString::fromLatin1(DiscoveryFormat::Odds), value);
    }
};

// What a date edit needs to show a whole date in its own font: the date's text, the edit's
// frame and the margins of the line it is written on.
int WholeDateWidth(const QDateEdit* edit)
{
    // The 100 is an arbitrary width: the style is asked how much of it is left for text, and the
    // difference is the frame. If 94 remain, the frame takes 6, and the result is the text's width
    // plus 6, plus 4 for the margins, plus 2 spare.
    QStyleOptionSpinBox opt;
    opt.initFrom(edit);
    opt.rect = QRect(0, 0, 100, edit->height());
    opt.buttonSymbols = edit->buttonSymbols();
    opt.frame = edit->hasFrame();
    const QRect field = edit->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, edit);
    // A sample with a two-digit day and month and a four-digit year, so that shorter dates fit as
    // well.
    const int text = edit->fontMetrics().horizontalAdvance(QDate(2000, 12, 28).toString(edit->displayFormat()));
    return text + (opt.rect.width() - field.width()) + 2 * 2 + 2;
}

double Round2(double v)
{
    // Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    return std::round(v * 100.0) / 100.0;
}

// The size is set both ways because the caller's alignment decides which one counts: a top bar of
// 24 keeps the height, a right-hand one keeps the width. It is set before the alignment, so the
// layout starts from it.
TBufferPanel* Bar(QWidget* parent, TAlign align, int size, TColour colour)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->resize(size, size);
    p->SetColor(colour);
    SetAlign(p, align);
    return p;
}

// An empty help text leaves the label without a keyword, as for the readout labels.
QLabel* Caption(QWidget* parent, const QString& text, const QString& help)
{
    auto* l = new TLabel(text, parent);
    if (!help.isEmpty())
        SetHelpKeyword(l, help);
    return l;
}

TStateButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& help)
{
    auto* b = new TStateButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    SetHelpKeyword(b, help);
    b->DisplayDefault().SetColor(0xE8DCD0);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    return b;
}

}  // namespace

// The first name whose colour matches wins, so the order of the table matters. Other colours
// become a dollar sign and eight hex digits: 0xFFFFFF gives "clWhite", while 0xC1A283 gives
// "$00C1A283". ApplySavedSettings reads these texts back through ColourFromText.
QString ColourToText(TColour colour)
{
    for (const char* name : StandardColourNames)
        if (ColourFromText(QLatin1String(name)) == colour)
            return QLatin1String(name);
    return QStringLiteral("$%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

// The position is the colour's identity: rows store an index into the palette, and the saved table
// is read back by position. Reordering the entries would change the colours rows get by default.
const std::array<TColour, TfmeDiscovery::PaletteSize> TfmeDiscovery::DefaultPalette{
    0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF, 0x00FF00,
    0xFF0000, 0xFF00FF, 0xC0DCC0, 0xF0CAA6, 0xFFFF00, 0xC0C0C0, 0x808080, 0x00FFFF,
    0x0060FF, 0x4FFA05, 0xFC9E03, 0xFE0179, 0xF10EDB, 0x00A6FF, 0x6104FB, 0x435FBC,
    0x47B5B8, 0x03FCCA, 0x78B34D, 0xE73D18, 0xAE8F51, 0xAB54A3, 0x4F4DB3, 0x238169,
};

// A replaceable hook; OpenOutside checks the address before calling it and does nothing when it is
// empty.
std::function<bool(const QUrl&)> TfmeDiscovery::UrlOpener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

// The colour goes in as the dialog's starting value and comes out changed only on true. A
// cancelled dialog returns an invalid QColor, and the caller's colour stays as it was.
std::function<bool(QWidget*, TColour&)> TfmeDiscovery::ColourChooser = [](QWidget* parent, TColour& colour) {
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), parent);
    if (!chosen.isValid())
        return false;
    colour = FromQColor(chosen);
    return true;
};

TfmeDiscovery::TfmeDiscovery(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TOwnerEvent OwnerEvent)
    : TZVKScreen(AOwner, Parent, Align, MessageRequest, std::move(OwnerEvent)), Palette(DefaultPalette)
{
    // The times are compared, not subtracted: they count days, so two changes on one day differ by
    // less than 1 and a difference cut to an int would make them equal. ShowReadout's search
    // depends on this order.
    TopBooks.Compare = [](const void* key, const void* item) {
        const TDateTime k = static_cast<const TTopBook*>(key)->Time;
        const TDateTime t = static_cast<const TTopBook*>(item)->Time;
        return k < t ? -1 : (k > t ? 1 : 0);
    };
    // RebuildAll allocates the entries with new; the list frees them through this.
    TopBooks.Dispose = [](void* item) { delete static_cast<TTopBook*>(item); };
    Request = std::make_unique<TDiscovery>(ProxyNotify());
    BuildControls();
    ThemeControls();
}

TfmeDiscovery::~TfmeDiscovery()
{
    // The rows' lines leave the chart before the chart goes.
    vcOdds->Clear();
    TopBooks.ClearAndFree();
}

// ---- building ----

void TfmeDiscovery::BuildControls()
{
    resize(576, 301);
    SetControlColour(this, 0xFFFFFF);

    // PlaceControls positions the contents of these bars from their current sizes, and the event
    // filter calls it again when one of them is resized.
    pnlControlHigh = Bar(this, alTop, 24, ControlBarColour);
    pnlControlLow = Bar(this, alBottom, 26, ControlBarColour);
    pnlBookmakers = Bar(this, alRight, BookmakerColumnWidth, 0xFFFFFF);
    pnlChart = Bar(this, alClient, 100, 0xFFFFFF);

    // The top bar.
    lblMarket = Caption(pnlControlHigh, QStringLiteral("Market"), QStringLiteral("Market Odds"));
    lblMarket->installEventFilter(this);
    // Each box gets the event filter so that a right click on it asks for its own help topic.
    auto box = [this](QWidget* parent, const QString& name, const QString& text, const QString& help) {
        auto* b = new QCheckBox(text, parent);
        b->setObjectName(name);
        SetHelpKeyword(b, help);
        b->installEventFilter(this);
        return b;
    };
    cbMarketBest = box(pnlControlHigh, QStringLiteral("cbMarketBest"), QStringLiteral("Best"), QStringLiteral("Best Market Odds"));
    cbMarketAverage = box(pnlControlHigh, QStringLiteral("cbMarketAverage"), QStringLiteral("Avg"), QStringLiteral("Average Market Odds"));
    cbMarketWorst = box(pnlControlHigh, QStringLiteral("cbMarketWorst"), QStringLiteral("Worst"), QStringLiteral("Worst Market Odds"));
    cbLogOdds = box(pnlControlHigh, QStringLiteral("cbLogOdds"), QStringLiteral("Log Odds"), QStringLiteral("Log Odds"));
    const char* marketNames[DiscoveryMarket::Count] = {"B1", "BX", "B2", "L1", "LX", "L2"};
    for (int k = 0; k < DiscoveryMarket::Count; ++k) {
        const QString caption = QLatin1String(marketNames[k]);
        TStateButton* b = Button(pnlControlHigh, QStringLiteral("sb") + caption, caption,
                                 caption + QStringLiteral(" Odds Discovery"));
        // Tags run from 1 for B1 to 6 for L2. The same number goes to the server as the market and
        // is looked up in MarketMask, while the button array counts from 0.
        const int tag = k + 1;
        // Mouse-up is used because the two buttons do different things. SelectMarket can throw
        // EAbort, and an exception must not travel out through Qt's event loop.
        b->OnMouseUp = [this, b, tag](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::LeftButton)
                Guarded([&] { SelectMarket(tag); });
            else if (button == Qt::RightButton)
                Help(b);
        };
        sbMarkets[size_t(k)] = b;
    }

    // The chart column.
    pnlCaption = Caption(pnlChart, QString(), QStringLiteral("Chart Header"));
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    pnlCaption->setAlignment(Qt::AlignCenter);
    QFont bold = pnlCaption->font();
    bold.setBold(true);
    pnlCaption->setFont(bold);
    pnlCaption->resize(100, 18);
    SetAlign(pnlCaption, alTop);
    pnlPlays = Bar(pnlChart, alBottom, 16, 0xFFFFFF);
    lblChartHeader2 = Caption(pnlPlays, QString(), QStringLiteral("Chart Play Date"));
    lblChartHeader2->setAlignment(Qt::AlignCenter);
    SetAlign(lblChartHeader2, alClient);
    chOdds = new TDiscoveryChart(pnlChart);
    // The C locale keeps a point as the decimal sign on the axes whatever the system's settings
    // are.
    chOdds->chart()->setLocale(QLocale::c());
    SetAlign(chOdds, alClient);
    chOdds->OnMouseMove = [this](const QPoint& pos) { ChartMouseMove(pos); };
    chOdds->OnZoom = [this] { ZoomStyle(); };
    chOdds->OnUndoZoom = [this] { UndoZoomStyle(); };
    chOdds->OnHelp = [this](QObject* sender) { Help(sender); };
    // How many rows fit is worth asking again once the window has really been laid out.
    chOdds->OnFirstDraw = [this] { UpdateScrollButtons(); };
    pnlChart->installEventFilter(this);
    pnlCaption->installEventFilter(this);
    lblChartHeader2->installEventFilter(this);

    // The bookmaker column.
    pnlBookHeader = Bar(pnlBookmakers, alTop, 20, ControlBarColour);
    lblProviders = Caption(pnlBookHeader, QStringLiteral("Odds Providers"), QStringLiteral("Odds Providers"));
    lblProviders->installEventFilter(this);
    bnBookPrior = Button(pnlBookHeader, QStringLiteral("bnBookPrior"), QStringLiteral("<"), QStringLiteral("Provider Scroll Buttons"));
    bnBookNext = Button(pnlBookHeader, QStringLiteral("bnBookNext"), QStringLiteral(" >"), QStringLiteral("Provider Scroll Buttons"));
    // Both start hidden; UpdateScrollButtons shows them when the list is longer than its space.
    for (TStateButton* b : {bnBookPrior, bnBookNext}) {
        b->SetRepeatDelay(100);
        b->hide();
        b->OnMouseUp = [this, b](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::RightButton)
                Help(b);
        };
    }
    bnBookNext->OnClick = [this](QObject*) { vcOdds->Navigate(VirtualNavigate::Down); };
    bnBookPrior->OnClick = [this](QObject*) {
        if (vcOdds->TopIndex() > 0)
            vcOdds->Navigate(VirtualNavigate::Up);
    };
    vcOdds = new TVirtualControl(pnlBookmakers);
    vcOdds->setObjectName(QStringLiteral("vcOdds"));
    vcOdds->SetBorderOuter(TFrameStyleEx::fsNone);
    SetAlign(vcOdds, alClient);
    vcOdds->OnCreateFrame = [](TCustomVirtualControl*, TVirtualFrame*& frame) { frame = new TfmeDiscoveryRow; };
    vcOdds->OnLoadFrame = [this](TCustomVirtualControl*, TVirtualItem item) { LoadFrame(item); };
    // The list owns its rows: whatever removes an item ends here, so a pointer to a row is dead
    // after the list is cleared.
    vcOdds->OnReleaseData = [](TCustomVirtualControl*, TVirtualItem item) {
        delete static_cast<TBookmakerRow*>(item.Data);
    };
    vcOdds->OnFrameEvent = [this](TCustomVirtualControl*, TVirtualItem item, int, int id) {
        Guarded([&] { FrameEvent(item, id); });
    };

    // The bottom bar: the readout, with the axis controls over it.
    capDate = Caption(pnlControlLow, QStringLiteral("Date:"), QString());
    lblDate = Caption(pnlControlLow, QString(), QString());
    capOdds = Caption(pnlControlLow, QStringLiteral("Odds:"), QString());
    lblOdds = Caption(pnlControlLow, QString(), QString());
    capTopBook = Caption(pnlControlLow, QStringLiteral("Top Book:"), QString());
    lblTopBook = Caption(pnlControlLow, QString(), QString());
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblOdds->setObjectName(QStringLiteral("lblOdds"));
    lblTopBook->setObjectName(QStringLiteral("lblTopBook"));
    // The panel is created after the readout labels and so lies on top of them. Moving over the
    // chart hides it to uncover the readout, and leaving the chart brings it back.
    pnlAxes = Bar(pnlControlLow, alNone, 10, ControlBarColour);
    cbLabels = box(pnlAxes, QStringLiteral("cbLabels"), QStringLiteral("Dates"), QStringLiteral("Show Date Axis"));
    auto dateEdit = [this](const QString& name) {
        auto* e = new QDateEdit(pnlAxes);
        e->setObjectName(name);
        e->setDisplayFormat(QString::fromLatin1(DiscoveryFormat::DateEdit));
        e->setCalendarPopup(false);
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // The minimum must be in place before BlankDate, which sets the edit to whatever its
        // minimum is at that moment.
        e->setMinimumDate(BlankDateValue);
        e->setSpecialValueText(QStringLiteral(" "));
        BlankDate(e);
        SetHelpKeyword(e, QStringLiteral("Bound X Axis"));
        e->installEventFilter(this);
        return e;
    };
    auto* lblX = Caption(pnlAxes, QStringLiteral("X:"), QStringLiteral("Bound X Axis"));
    dtDateLow = dateEdit(QStringLiteral("dtDateLow"));
    dtDateHigh = dateEdit(QStringLiteral("dtDateHigh"));
    auto* lblY = Caption(pnlAxes, QStringLiteral("Y:"), QStringLiteral("Bound Y Axis"));
    edOddsLow = new TOddsEdit(pnlAxes);
    edOddsHigh = new TOddsEdit(pnlAxes);
    edOddsLow->setObjectName(QStringLiteral("edOddsLow"));
    edOddsHigh->setObjectName(QStringLiteral("edOddsHigh"));
    for (QWidget* w : {static_cast<QWidget*>(lblX), static_cast<QWidget*>(lblY), static_cast<QWidget*>(edOddsLow),
                       static_cast<QWidget*>(edOddsHigh)}) {
        if (w == edOddsLow || w == edOddsHigh)
            SetHelpKeyword(w, QStringLiteral("Bound Y Axis"));
        w->installEventFilter(this);
    }
    // A spin box's text area is a separate child that receives the mouse itself, so it needs the
    // filter too; the filter then finds the help topic on the box around it.
    for (QAbstractSpinBox* e : {static_cast<QAbstractSpinBox*>(dtDateLow), static_cast<QAbstractSpinBox*>(dtDateHigh),
                                static_cast<QAbstractSpinBox*>(edOddsLow), static_cast<QAbstractSpinBox*>(edOddsHigh)})
        if (QLineEdit* inner = e->findChild<QLineEdit*>())
            inner->installEventFilter(this);
    sbApply = Button(pnlAxes, QStringLiteral("sbApply"), QStringLiteral("Apply"), QStringLiteral("Apply Axes Changes"));
    sbApply->setToolTip(QStringLiteral("Apply axes changes"));
    sbReset = Button(pnlAxes, QStringLiteral("sbReset"), QStringLiteral("Reset"), QStringLiteral("Reset Odds Discovery"));
    sbReset->setToolTip(QStringLiteral("Reset all"));
    // No Guarded here or for Reset: both work from values already held and send no request.
    sbApply->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            ApplyAxes();
        else if (button == Qt::RightButton)
            Help(sbApply);
    };
    sbReset->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            ResetAxes();
        else if (button == Qt::RightButton)
            Help(sbReset);
    };
    cbLogos = box(pnlControlLow, QStringLiteral("cbLogos"), QStringLiteral("Logos"), QStringLiteral("Show Provider Logos"));
    bnRefresh = Button(pnlControlLow, QStringLiteral("bnRefresh"), QStringLiteral("Refresh"), QStringLiteral("Refresh Odds Discovery"));
    bnRefresh->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            Guarded([&] { LoadDiscovery(); });
        else if (button == Qt::RightButton)
            Help(bnRefresh);
    };

    // The boxes' handlers: a change made while the saved settings go in does nothing but
    // what the settings themselves say.
    connect(cbMarketBest, &QCheckBox::toggled, this, [this] { MarketCheck(cbMarketBest, chOdds->seBest); });
    connect(cbMarketAverage, &QCheckBox::toggled, this, [this] { MarketCheck(cbMarketAverage, chOdds->seAverage); });
    connect(cbMarketWorst, &QCheckBox::toggled, this, [this] { MarketCheck(cbMarketWorst, chOdds->seWorst); });
    connect(cbLogOdds, &QCheckBox::toggled, this, [this] { LogOddsChanged(); });
    connect(cbLogos, &QCheckBox::toggled, this, [this] {
        if (!ApplyingSettings)
            Guarded([&] { LoadDiscovery(); });
    });
    // Needs no such test: it sends nothing, and running it while the settings go in gives the same
    // result.
    connect(cbLabels, &QCheckBox::toggled, this, [this](bool on) { chOdds->axisBottom->setVisible(on); });
    pnlControlHigh->installEventFilter(this);
    pnlControlLow->installEventFilter(this);
    pnlBookHeader->installEventFilter(this);
    PlaceControls();
}

void TfmeDiscovery::PlaceControls()
{
    const int hh = pnlControlHigh->height();
    lblMarket->setGeometry(6, 0, 44, hh);
    cbMarketBest->setGeometry(50, 0, 50, hh);
    cbMarketAverage->setGeometry(100, 0, 46, hh);
    cbMarketWorst->setGeometry(146, 0, 58, hh);
    cbLogOdds->setGeometry(208, 0, 78, hh);
    // With a step of 30 the six buttons start at 292 and the last one ends at 470.
    for (int k = 0; k < DiscoveryMarket::Count; ++k)
        sbMarkets[size_t(k)]->setGeometry(292 + k * 30, 3, 28, hh - 6);

    // The right-hand 132 pixels are kept for the Logos box and Refresh. At a width of 576 the axis
    // panel gets 444 and the top book's name 148; the max keeps a very narrow bar from giving
    // negative widths.
    const int lw = pnlControlLow->width(), lh = pnlControlLow->height();
    capDate->setGeometry(6, 0, 32, lh);
    lblDate->setGeometry(38, 0, 112, lh);
    capOdds->setGeometry(154, 0, 36, lh);
    lblOdds->setGeometry(190, 0, 44, lh);
    capTopBook->setGeometry(238, 0, 58, lh);
    lblTopBook->setGeometry(296, 0, std::max(0, lw - 296 - 132), lh);
    pnlAxes->setGeometry(0, 0, std::max(0, lw - 132), lh);
    // Direct children come in the order they were created, and that order is the layout from left
    // to right. A control added to the panel elsewhere in BuildControls changes the row. The
    // direct-only option leaves out the edits inside the spin boxes.
    const QList<QWidget*> axes = pnlAxes->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Room for a whole date, and for Reset still at the dialog's least width.
    const int dateWidth = WholeDateWidth(dtDateLow);
    // A traced row with dates 70 wide: Dates at 4, X at 62, the date edits at 78 and 150, Y at
    // 222, the odds edits at 238 and 284, Apply at 330 and Reset at 374, ending at 416 and so
    // inside a panel of 444.
    int x = 4;
    for (QWidget* w : axes) {
        int width = 44;
        if (w == cbLabels)
            width = 56;
        else if (qobject_cast<QLabel*>(w))
            width = 14;
        else if (w == dtDateLow || w == dtDateHigh)
            width = dateWidth;
        else if (w == sbApply || w == sbReset)
            width = 42;
        // Text and the check box take the bar's full height to stay centred; edits and buttons are
        // inset by 3 above and below.
        w->setGeometry(x, (w == cbLabels || qobject_cast<QLabel*>(w)) ? 0 : 3, width,
                       (w == cbLabels || qobject_cast<QLabel*>(w)) ? lh : lh - 6);
        x += width + 2;
    }
    cbLogos->setGeometry(lw - 128, 0, 58, lh);
    bnRefresh->setGeometry(lw - 66, 3, 60, lh - 6);

    const int bw = pnlBookHeader->width(), bh = pnlBookHeader->height();
    lblProviders->setGeometry(6, 0, bw - 50, bh);
    bnBookPrior->setGeometry(bw - 44, 2, 20, bh - 4);
    bnBookNext->setGeometry(bw - 22, 2, 20, bh - 4);
}

// ---- life ----

void TfmeDiscovery::GetTitle(QString& Title)
{
    Title = QStringLiteral("Odds Discovery");
}

void TfmeDiscovery::Command(int)
{
}

void TfmeDiscovery::ShowFrame()
{
    // The record and market must be in the request before the base class shows the frame, since
    // its result is read straight afterwards.
    TDiscovery& d = Discovery();
    d.Kind = RecordKind;
    d.RecordID = RecordID;
    d.MarketID = Market;
    TZVKScreen::ShowFrame();
    if (d.Result != TProxyResult::OK) {
        ShowMessageForCode(d.Result);
        // Stops the showing here, before settings or lists are touched with an answer that failed.
        throw EAbort();
    }
    // Once per object, so a second showing keeps what the user has changed since. It must precede
    // RebuildAll, which reads the Logos and Log Odds boxes.
    if (!SettingsApplied)
        ApplySavedSettings();
    // Markets missing from the mask lose their button, leaving a gap, because the positions are
    // fixed.
    for (int k = 0; k < DiscoveryMarket::Count; ++k)
        sbMarkets[size_t(k)]->setVisible(IsBitSet(d.MarketMask, k + 1));
    RebuildAll();
}

void TfmeDiscovery::HideFrame()
{
    // Comes before the base call so that the request already holds the current settings when the
    // base class hides the frame.
    SaveSettings();
    TZVKScreen::HideFrame();
}

QWidget* TfmeDiscovery::DialogWindow() const
{
    // Without a parent this is the frame itself; callers compare it with this to avoid sizing or
    // storing the frame as if it were a dialog.
    return window();
}

void TfmeDiscovery::ApplySavedSettings()
{
    TDiscovery& d = Discovery();
    // Raises the flag for the rest of the function and lowers it on every way out, exceptions
    // included. Without it each box set below could start a request of its own.
    struct TApplying {
        bool& flag;
        explicit TApplying(bool& f) : flag(f) { flag = true; }
        ~TApplying() { flag = false; }
    } applying(ApplyingSettings);

    cbLabels->setChecked(d.ShowLabels != 0);
    // Set directly because toggled isn't emitted when the box already has the saved state.
    chOdds->axisBottom->setVisible(cbLabels->isChecked());
    cbLogOdds->setChecked(d.LogOdds != 0);
    cbLogos->setChecked(d.ShowLogos != 0);
    cbMarketAverage->setChecked(d.MarketAverage != 0);
    cbMarketBest->setChecked(d.MarketBest != 0);
    cbMarketWorst->setChecked(d.MarketWorst != 0);
    // The lines follow their boxes, so that the chart never shows a line its box has off.
    chOdds->seBest->setVisible(cbMarketBest->isChecked());
    chOdds->seAverage->setVisible(cbMarketAverage->isChecked());
    chOdds->seWorst->setVisible(cbMarketWorst->isChecked());
    SetOddsCaption();

    QWidget* w = DialogWindow();
    // Zero means that no size was stored, which is also what SaveSettings writes for a maximised
    // window. Either dimension can be missing, and the window then keeps its present one.
    if (w && w != this && (d.WindowHeight > 0 || d.WindowWidth > 0))
        w->resize(d.WindowWidth > 0 ? d.WindowWidth : w->width(), d.WindowHeight > 0 ? d.WindowHeight : w->height());

    if (!d.Palette.isEmpty()) {
        TStringMultiArray rows;
        try {
            TSplice::Unpack(d.Palette, rows);
        } catch (const Exception&) {
            rows.clear();   // not a table: the palette stays as it is
        }
        // A short table replaces just the first colours: with 10 rows, entries 10 to 31 keep their
        // values. Rows beyond the palette's size are ignored.
        for (int i = 0; i < std::min<int>(PaletteSize, int(rows.size())); ++i) {
            if (rows[i].isEmpty())
                continue;
            try {
                Palette[size_t(i)] = ColourFromText(QString::fromUtf8(rows[i][0]));
            } catch (const Exception&) {
                // An unreadable colour keeps the one in place.
            }
        }
    }
    SettingsApplied = true;
}

void TfmeDiscovery::SaveSettings()
{
    TDiscovery& d = Discovery();
    d.ShowLabels = cbLabels->isChecked();
    d.LogOdds = cbLogOdds->isChecked();
    d.ShowLogos = cbLogos->isChecked();
    d.MarketAverage = cbMarketAverage->isChecked();
    d.MarketBest = cbMarketBest->isChecked();
    d.MarketWorst = cbMarketWorst->isChecked();
    QWidget* w = DialogWindow();
    auto* form = qobject_cast<TMainForm*>(w);
    // A maximised size would be a poor size to restore, so zeros are stored and the next dialog
    // opens at its own size.
    if (!w || w == this || (form && form->Maximized())) {
        d.WindowHeight = 0;
        d.WindowWidth = 0;
    } else {
        d.WindowHeight = w->height();
        d.WindowWidth = w->width();
    }
    QByteArray packed;
    int offset = 0;
    // PutField moves the offset on past what it wrote, while the buffer grows in larger blocks.
    // The spare room is therefore cut off before the header is written, or it would be sent as
    // part of the table.
    for (TColour c : Palette)
        TSplice::PutField(packed, ColourToText(c).toUtf8(), offset, PaletteGrowBy);
    packed.truncate(offset);
    TSplice::WriteHeader(packed, PaletteSize, 1);
    // The field is text on the wire; the table's bytes are all below 128 (short colour texts),
    // so they pass through UTF-8 unchanged.
    d.Palette = packed;
}

// ---- requests ----

void TfmeDiscovery::LoadDiscovery()
{
    // Fills the request from the screen's state each time, since the same object also serves the
    // logo and series requests. On failure it throws, so RebuildAll is skipped and the present
    // list and chart stay.
    TDiscovery& d = Discovery();
    d.Kind = RecordKind;
    d.RecordID = RecordID;
    d.MarketID = Market;
    d.MarketAverage = cbMarketAverage->isChecked();
    d.MarketBest = cbMarketBest->isChecked();
    d.MarketWorst = cbMarketWorst->isChecked();
    d.LogOdds = cbLogOdds->isChecked();
    RunRequest([&] { d.GetDiscovery(); });
    if (d.Result != TProxyResult::OK) {
        ShowMessageForCode(d.Result);
        throw EAbort();
    }
    RebuildAll();
}

void TfmeDiscovery::RebuildAll()
{
    TDiscovery& d = Discovery();
    // The old entries go first, so a table that can't be unpacked leaves no top books instead of
    // those of the previous market.
    TopBooks.ClearAndFree();
    // Clearing the old rows here also takes their lines off the chart, before the axes are set for
    // the new data.
    RebuildList();
    TStringMultiArray books;
    try {
        TSplice::Unpack(d.TopBookmakers, books);
    } catch (const Exception&) {
        books.clear();
    }
    for (const TStringArray& row : books) {
        double t = 0;
        // A row without both cells, or with a time that isn't a number, is dropped; the rest of
        // the table still counts.
        if (row.size() < 2 || !TryDecimalNumber(row[0], t))
            continue;
        TopBooks.Add(new TTopBook{t, QString::fromUtf8(row[1])});
    }
    for (QLineSeries* s : {chOdds->seBest, chOdds->seAverage, chOdds->seWorst})
        s->clear();
    // The bounds and label formats are set before the points go in, so the lines are drawn against
    // the new range.
    SetAxes();
    chOdds->SetSeriesPoints(chOdds->seBest, ReadPoints(d.BestPoints));
    chOdds->SetSeriesPoints(chOdds->seAverage, ReadPoints(d.AveragePoints));
    chOdds->SetSeriesPoints(chOdds->seWorst, ReadPoints(d.WorstPoints));
    pnlCaption->setText(d.Caption);
    lblChartHeader2->setText(d.ChartHeader);
}

void TfmeDiscovery::RebuildList()
{
    TDiscovery& d = Discovery();
    // Rows stays a member because LoadBookmakerLogos walks it for the ids, possibly while the loop
    // below is still running.
    try {
        TSplice::Unpack(d.Bookmakers, Rows);
    } catch (const Exception&) {
        Rows.clear();
    }
    vcOdds->BeginUpdate();
    // Ends the update when the function is left, even if a logo request throws halfway.
    struct TEnd {
        TVirtualControl* vc;
        ~TEnd() { vc->EndUpdate(); }
    } end{vcOdds};
    vcOdds->Clear();
    // Clearing the list has deleted the row this pointed at; LoadBookmakerSeries takes null as
    // nothing to do.
    PendingRow = nullptr;
    const bool logos = cbLogos->isChecked();
    for (int i = 0; i < int(Rows.size()); ++i) {
        const TStringArray& cells = Rows[i];
        // A row with too few cells gives empty texts for the missing ones instead of an index out
        // of range.
        auto cell = [&](int c) { return c < cells.size() ? QString::fromUtf8(cells[c]) : QString(); };
        auto* row = new TBookmakerRow;
        bool ok = false;
        const int id = cell(0).toInt(&ok);
        row->BookmakerID = ok ? id : -1;
        row->Name = cell(1);
        row->SiteURL = cell(2);
        row->InfoURL = cell(3);
        row->Odds = cell(4);
        // Colours repeat after the palette's 32: rows 0 and 32 share entry 0.
        row->ColourIndex = i % PaletteSize;
        vcOdds->Add(row);   // owned by the list from here on
        // Comes after Add on purpose: should the request throw, the list already owns the row and
        // will free it.
        if (logos)
            LoadRowLogo(row);
    }
    UpdateScrollButtons();
}

// A row whose logo is missing triggers one request for the logos of the whole list. With providers
// 3, 7 and 9 and just 3 in the lookup, row 7 asks for both 7 and 9, and row 9 then finds its
// picture if the server sent it.
void TfmeDiscovery::LoadRowLogo(TBookmakerRow* Row)
{
    const QByteArray key = BookKey + QByteArray::number(Row->BookmakerID);
    QByteArray picture;
    MessageRequest->FindLookup(key, picture, LogoColour);
    if (picture.isEmpty() || picture == TMasterProxy::NotCached) {
        RunRequest([&] { LoadBookmakerLogos(); });
        MessageRequest->FindLookup(key, picture, LogoColour);
    }
    Row->Picture = picture;
}

// Gathers the ids that have no picture in the lookup, asks for them together and stores the
// answers under the keys LoadRowLogo searches for.
void TfmeDiscovery::LoadBookmakerLogos()
{
    QByteArray ids;
    int count = 0;
    for (const TStringArray& cells : Rows) {
        const QByteArray id = cells.isEmpty() ? QByteArray() : cells[0];
        QByteArray picture;
        // A local colour, so this scan doesn't overwrite LogoColour, which LoadFrame uses for the
        // pictures.
        QString colour;
        MessageRequest->FindLookup(BookKey + id, picture, colour);
        if (picture.isEmpty() || picture == TMasterProxy::NotCached) {
            TSplice::AppendField(ids, id);
            ++count;
        }
    }
    // Written last because the number of missing ids isn't known until the loop has ended.
    TSplice::WriteHeader(ids, count, 1);
    TDiscovery& d = Discovery();
    d.MissingLogos = ids;
    d.GetBookmakerLogos();
    // Shows the message but doesn't throw: logos are an extra, and the list goes on being built
    // with names.
    if (d.Result != TProxyResult::OK) {
        ShowMessageForCode(d.Result);
        return;
    }
    TStringMultiArray logos;
    try {
        TSplice::Unpack(d.Logos, logos);
    } catch (const Exception&) {
        logos.clear();
    }
    for (const TStringArray& row : logos)
        if (row.size() >= 2)
            MessageRequest->AddLookup(BookKey + row[0], row[1], QString());
}

void TfmeDiscovery::ToggleBookmakerSeries(TBookmakerRow* Row, bool Showing)
{
    Row->Showing = Showing;
    if (Showing) {
        // Hands the row to LoadBookmakerSeries, which takes no argument. Clearing the box needs no
        // request, as the line is simply freed.
        PendingRow = Row;
        RunRequest([&] { LoadBookmakerSeries(); });
    } else {
        Row->FreeSeries();
    }
}

void TfmeDiscovery::LoadBookmakerSeries()
{
    if (!PendingRow)
        return;
    TDiscovery& d = Discovery();
    // The market and odds form are sent again so that the line matches the scale the chart shows
    // now.
    d.Kind = RecordKind;
    d.RecordID = RecordID;
    d.MarketID = Market;
    d.LogOdds = cbLogOdds->isChecked();
    d.BookmakerID = PendingRow->BookmakerID;
    d.GetBookmakerSeries();
    if (d.Result != TProxyResult::OK) {
        ShowMessageForCode(d.Result);
        return;
    }
    // The old line goes first, so loading a row twice doesn't leave two lines on the chart.
    PendingRow->FreeSeries();
    PendingRow->Series = chOdds->AddLine(Palette[size_t(PendingRow->ColourIndex)], ReadPoints(d.SeriesPoints));
}

void TfmeDiscovery::ChooseSeriesColour(TBookmakerRow* Row, TfmeDiscoveryRow* Frame)
{
    // Works on a copy, so a cancelled choice changes nothing. An accepted one goes into the
    // palette, from which SaveSettings stores it, and then onto the swatch and the line if they
    // exist.
    TColour colour = Palette[size_t(Row->ColourIndex)];
    if (!ColourChooser || !ColourChooser(this, colour))
        return;
    Palette[size_t(Row->ColourIndex)] = colour;
    if (Frame)
        SetControlColour(Frame->pnlColour, colour);
    if (Row->Series)
        TDiscoveryChart::SetSeriesColour(Row->Series, colour);
}

// ---- the list ----

int TfmeDiscovery::RowCount() const
{
    return vcOdds->ItemCount();
}

TBookmakerRow* TfmeDiscovery::RowAt(int Index) const
{
    // The index must lie between 0 and RowCount() - 1; the row still belongs to the list.
    return static_cast<TBookmakerRow*>(vcOdds->GetItem(Index).Data);
}

void TfmeDiscovery::LoadFrame(TVirtualItem Item)
{
    auto* frame = static_cast<TfmeDiscoveryRow*>(Item.Frame);
    auto* row = static_cast<TBookmakerRow*>(Item.Data);
    // Marks the changes below as coming from the row's data, so that setting the box can be told
    // apart from a click by the user.
    frame->Loading = true;
    try {
        LoadPictureFromJpegString(frame->pnlBookmaker, frame->imgBookmaker, LogoColour, row->Picture);
    } catch (const Exception&) {
        // A logo that does not decode (or an unreadable colour) leaves the name showing.
        try {
            LoadPictureFromJpegString(frame->pnlBookmaker, frame->imgBookmaker, LogoColour, QByteArray());
        } catch (const Exception&) {
            // The last resort drops the colour as well, in case it was the colour text that
            // couldn't be read.
            LoadPictureFromJpegString(frame->pnlBookmaker, frame->imgBookmaker, QString(), QByteArray());
        }
    }
    SetControlColour(frame->pnlColour, Palette[size_t(row->ColourIndex)]);
    frame->lblBookmaker->setText(row->Name);
    frame->lblOdds->setText(row->Odds);
    frame->cbShowing->setChecked(row->Showing);
    frame->Loading = false;
}

void TfmeDiscovery::FrameEvent(TVirtualItem Item, int EventID)
{
    auto* row = static_cast<TBookmakerRow*>(Item.Data);
    auto* frame = static_cast<TfmeDiscoveryRow*>(Item.Frame);
    if (!row)
        return;
    switch (EventID) {
    case DiscoveryRowEvent::Help:
        Help(frame);
        break;
    case DiscoveryRowEvent::Showing:
        // The box has already changed when the event arrives, so its state is the wanted one and
        // is copied into the row.
        ToggleBookmakerSeries(row, frame && frame->cbShowing->isChecked());
        break;
    case DiscoveryRowEvent::Colour:
        ChooseSeriesColour(row, frame);
        break;
    case DiscoveryRowEvent::Info:
        OpenOutside(row->InfoURL);
        break;
    case DiscoveryRowEvent::Site:
        OpenOutside(row->SiteURL);
        break;
    default:
        break;
    }
}

void TfmeDiscovery::OpenOutside(const QString& Url)
{
    // Strict parsing turns a malformed address into an invalid URL rather than a repaired one.
    // Addresses come from the server's table, and one that fails the web check is dropped without
    // a message.
    const QUrl url(Url.trimmed(), QUrl::StrictMode);
    if (!IsWebUrl(url))
        return;
    // Nothing goes to the owner: the dialog's opener takes help from it, and nothing else.
    if (UrlOpener)
        UrlOpener(url);
}

void TfmeDiscovery::UpdateScrollButtons()
{
    // The buttons appear together when some rows don't fit: with 20 rows and room for 12 they
    // show, with room for 20 they don't. This has to run again whenever the row count or the
    // height changes.
    const bool needed = vcOdds->VisibleCount() < vcOdds->ItemCount();
    bnBookPrior->setVisible(needed);
    bnBookNext->setVisible(needed);
}

void TfmeDiscovery::ClearShowing()
{
    // Changes the flags in the rows and then reloads the list, since the visible boxes are filled
    // from the rows.
    for (int i = 0; i < RowCount(); ++i)
        RowAt(i)->Showing = false;
    vcOdds->Reload();
}

// ---- markets and display ----

void TfmeDiscovery::SelectMarket(int Tag)
{
    // Must be set before LoadDiscovery, which sends it as the market.
    Market = Tag;
    ClearShowing();
    LoadDiscovery();
}

void TfmeDiscovery::MarketCheck(QCheckBox* Box, QLineSeries* Series)
{
    if (ApplyingSettings)
        return;
    // Hiding a line needs nothing from the server. Showing one does, because the request tells the
    // server which of the three lines are ticked and the last answer may hold no points for this
    // one.
    Series->setVisible(Box->isChecked());
    if (Box->isChecked())
        Guarded([&] { LoadDiscovery(); });
}

void TfmeDiscovery::LogOddsChanged()
{
    if (ApplyingSettings)
        return;
    // Lines already drawn are on the other scale, so the providers' boxes are cleared before
    // everything is loaded again.
    ClearShowing();
    SetOddsCaption();
    Guarded([&] { LoadDiscovery(); });
}

void TfmeDiscovery::SetOddsCaption()
{
    capOdds->setText(cbLogOdds->isChecked() ? QStringLiteral("Prob:") : QStringLiteral("Odds:"));
}

// ---- axes ----

bool TfmeDiscovery::DateOfEdit(const QDateEdit* Edit, QDate& Date)
{
    // The minimum stands for blank; Date is then left untouched, so callers must test the result
    // before using it.
    if (Edit->date() == Edit->minimumDate())
        return false;
    Date = Edit->date();
    return true;
}

void TfmeDiscovery::BlankDate(QDateEdit* Edit)
{
    Edit->setDate(Edit->minimumDate());
}

void TfmeDiscovery::SetAxes()
{
    TDiscovery& d = Discovery();
    BlankDate(dtDateLow);
    BlankDate(dtDateHigh);
    // The edits receive the limits rounded to two places, and the axis is then set from the edits:
    // a maximum of 5.678 shows as 5.68 and the axis ends at 5.68 too.
    edOddsHigh->setValue(Round2(d.LeftMax));
    edOddsLow->setValue(Round2(d.LeftMin));
    // A zoom kept from the previous data would refer to a range that no longer applies.
    chOdds->ForgetZoom();
    // An eighth of the range between labels: odds from 1.5 to 5.5 give a step of 0.5.
    chOdds->SetLeftStyle((d.LeftMax - d.LeftMin) / 8,
                         QString::fromLatin1(cbLogOdds->isChecked() ? DiscoveryFormat::LogOdds : DiscoveryFormat::Odds));
    chOdds->SetLeftBounds(edOddsLow->value(), edOddsHigh->value());
    chOdds->SetBottomBounds(d.LastTime, d.FirstTime);
}

void TfmeDiscovery::ZoomStyle()
{
    chOdds->SetLeftStyle(0, QString::fromLatin1(DiscoveryFormat::Automatic));
    // Times count in days, so 1.0 / 24.0 puts the labels one hour apart.
    chOdds->SetBottomStyle(1.0 / 24.0, QString::fromLatin1(DiscoveryFormat::ZoomAxis));
}

void TfmeDiscovery::UndoZoomStyle()
{
    TDiscovery& d = Discovery();
    // The same step and format SetAxes chose, worked out again from the last answer's range, while
    // the bottom axis returns to one label a day.
    chOdds->SetLeftStyle((d.LeftMax - d.LeftMin) / 8,
                         QString::fromLatin1(cbLogOdds->isChecked() ? DiscoveryFormat::LogOdds : DiscoveryFormat::Odds));
    chOdds->SetBottomStyle(1, QString::fromLatin1(DiscoveryFormat::DayAxis));
}

void TfmeDiscovery::ResetAxes()
{
    TDiscovery& d = Discovery();
    // The zoom is undone first, so that the bounds set below are the ones that stay. The limits
    // come from the last answer; nothing is requested.
    chOdds->UndoZoom();
    BlankDate(dtDateLow);
    BlankDate(dtDateHigh);
    edOddsHigh->setValue(Round2(d.LeftMax));
    edOddsLow->setValue(Round2(d.LeftMin));
    chOdds->SetLeftBounds(edOddsLow->value(), edOddsHigh->value());
    chOdds->SetBottomBounds(d.LastTime, d.FirstTime);
}

void TfmeDiscovery::ApplyAxes()
{
    chOdds->UndoZoom();
    chOdds->SetLeftBounds(edOddsLow->value(), edOddsHigh->value());
    QDate date;
    // A blank date leaves its end of the axis where it is, so emptying an edit and applying
    // doesn't widen the range again; Reset does that.
    if (DateOfEdit(dtDateHigh, date))
        chOdds->SetBottomMax(ToDateTime(date));
    if (DateOfEdit(dtDateLow, date))
        chOdds->SetBottomMin(ToDateTime(date));
}

// ---- readout ----

void TfmeDiscovery::ChartMouseMove(const QPoint& Pos)
{
    pnlAxes->hide();
    TDateTime t = 0;
    double v = 0;
    // A position that gives no values leaves the readout as it was.
    if (chOdds->PointToValues(Pos, t, v))
        ShowReadout(t, v);
}

void TfmeDiscovery::ShowReadout(TDateTime T, double V)
{
    const TDateTime now = ToDateTime(Now());
    // The pointer can be over a part of the axis that lies in the future; the readout stops at the
    // present.
    if (T > now)
        T = now;
    // Uses the axis's current label format, so the value reads like the labels beside it, zoomed
    // or not.
    lblOdds->setText(FormatFloat(chOdds->LeftLabelFormat(), V));
    lblDate->setText(FormatDateTime(QString::fromLatin1(DiscoveryFormat::Readout), T));
    TopBookProbe.Time = T;
    int index = -1;
    // Without an exact match the index is where the time would be inserted, and the entry before
    // it was in force at that moment. With changes at 10 and 20, a time of 15 gives 1 and then 0,
    // the book of 10. Before the first change it gives -1, and no entry is read.
    if (TopBooks.Find(&TopBookProbe, index) < 0)
        --index;
    if (index >= 0)
        lblTopBook->setText(static_cast<TTopBook*>(TopBooks[index])->Name);
}

// ---- help and events ----

void TfmeDiscovery::Help(QObject* Sender)
{
    Fire(OwnerEvent, Sender, TOwnerCode::Help);
}

void TfmeDiscovery::resizeEvent(QResizeEvent* event)
{
    TZVKScreen::resizeEvent(event);
    // The height may have changed how many providers fit.
    UpdateScrollButtons();
}

bool TfmeDiscovery::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // Moves the bars' children but never the bars, so the resize doesn't set itself off again.
        if (watched == pnlControlHigh || watched == pnlControlLow || watched == pnlBookHeader)
            PlaceControls();
        break;
    case QEvent::Leave:
        // Qt sends no Leave to a widget when the pointer moves onto one of its children, so
        // crossing from the caption to the chart doesn't bring the axis panel back.
        if (watched == pnlChart)
            pnlAxes->show();
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // A spin box takes the mouse on its inner edit: the help is the box's.
            QObject* control = HelpKeyword(watched).isEmpty() && watched->parent() ? watched->parent() : watched;
            // A click in the inner edit of dtDateLow finds no keyword there, moves up to the date
            // edit and asks for "Bound X Axis". Handled clicks stop here, which also keeps Qt's
            // own context menu action from following the press; without a keyword the event goes
            // on as usual.
            if (!HelpKeyword(control).isEmpty()) {
                Help(control);
                return true;
            }
        }
        break;
    default:
        break;
    }
    return TZVKScreen::eventFilter(watched, event);
}
