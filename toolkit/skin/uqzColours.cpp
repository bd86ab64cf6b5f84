/*
 * Converts colours between packed values, red-green-blue and hue-lightness-saturation, and runs
 * the dialog built on these conversions. Picking a role loads its scheme colour into the three
 * tracks; moving a track makes a colour from them, shows it in the sample and reports it through
 * OnColourChange. The Updating flag separates the two paths, so that loading a colour is not
 * reported as a change.
 */
#include "uqzColours.h"

#include "uqzPanel.h"
#include "uqzPlainText.h"

#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// std::nearbyint under the default rounding mode ties to even.
int Round(double x)
{
    return int(std::nearbyint(x));
}

int Byte(int v)
{
    return std::clamp(v, 0, 255);
}
}

// Red lies in the low byte: 1, 2, 3 gives 1 + 512 + 196608 = 197121. Nothing is clamped, so a part
// above 255 would spill into the next one.
TColour RGBToColour(int R, int G, int B)
{
    return TColour(R + G * 256 + B * 65536);
}

// Peels the parts off from the top: 197121 gives B 3 and leaves 513, which is G 2 and R 1.
TRGB ColourToRGB(TColour colour)
{
    TRGB rgb;
    rgb.B = int(colour / 65536);
    colour %= 65536;
    rgb.G = int(colour / 256);
    rgb.R = int(colour % 256);
    return rgb;
}

// A grey has no hue, so H and S stay 0. Pure red, 255, 0, 0, gives H 0, L 128 (127.5 rounded to
// even) and S 255; HLSToRGB turns that into 255, 1, 1.
THLS RGBToHLS(const TRGB& rgb)
{
    const double r = rgb.R / 256.0, g = rgb.G / 256.0, b = rgb.B / 256.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, s = 0;
    THLS hls;
    if (mx != mn) {
        const double d = mx - mn;
        // Neither divisor can be 0: the parts differ, so mx is above 0, and both stay below 1.
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        double h = 0;
        // On a tie the later test wins with the same hue: for yellow the first gives 1 and the
        // second -1 + 2 = 1.
        if (r == mx)
            h = (g - b) / d;
        if (g == mx)
            h = (b - r) / d + 2;
        if (b == mx)
            h = (r - g) / d + 4;
        // Reds leaning to blue come out below 0; the hue circle continues at the top.
        if (h < 0)
            h += 6;
        // A sixth of the circle takes 42.6 steps, so pure green, h 2, becomes 85. Just below 6 the
        // product can round to 256, which Byte cuts to 255.
        hls.H = Byte(Round(42.6 * h));
    }
    hls.L = Byte(Round(l * 256));
    // A fully saturated dark colour would make 256.
    hls.S = Byte(Round(s * 256));
    return hls;
}

TRGB HLSToRGB(const THLS& hls)
{
    const double h = hls.H / 255.0, l = hls.L / 255.0, s = hls.S / 255.0;
    if (s == 0)
        return {hls.L, hls.L, hls.L};
    // m2 is the highest and m1 the lowest value a channel can take for this lightness and
    // saturation.
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    // Wraps t into 0 to 1, then climbs from m1 to m2 in the first sixth, holds m2 up to a half,
    // falls until two thirds and stays at m1. Red reads the curve a third ahead of the hue, blue a
    // third behind.
    auto channel = [m1, m2](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (6 * t < 1)
            return m1 + (m2 - m1) * 6 * t;
        if (2 * t < 1)
            return m2;
        if (3 * t < 2)
            return m1 + (m2 - m1) * (2.0 / 3 - t) * 6;
        return m1;
    };
    return {Byte(Round(255 * channel(h + 1.0 / 3))), Byte(Round(255 * channel(h))),
            Byte(Round(255 * channel(h - 1.0 / 3)))};
}

// ---- the dialog ----

namespace {
QRadioButton* Radio(QWidget* parent, int role, int x, int y)
{
    auto* rb = new QRadioButton(RoleCaption(role), parent);
    rb->setGeometry(x, y, 112, 16);
    // RoleOf reads this back, so one handler can serve all the radio buttons.
    rb->setProperty("kestranoSelectsRole", role);
    return rb;
}

QSlider* Track(QWidget* parent, const QString& caption, int y)
{
    auto* label = new TLabel(caption, parent);
    label->setGeometry(8, y, 63, 24);
    auto* tb = new QSlider(Qt::Horizontal, parent);
    tb->setGeometry(72, y, 255, 24);
    // The slider clamps to this range: a loaded 0 stands at 1, while its pane still shows 0.
    tb->setRange(1, 255);
    tb->setPageStep(255);
    tb->setValue(1);
    tb->setTickPosition(QSlider::NoTicks);
    return tb;
}

QLabel* Pane(TFlatPanel* bar, const QString& text)
{
    auto* pane = new TLabel(text, bar);
    pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pane->setIndent(3);
    pane->resize(58, bar->height());
    SetAlign(pane, alLeft);
    return pane;
}
}

TfrmColours::TfrmColours(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Set Colours"));
    setFixedSize(348, 271);
    SetControlColour(this, 0xF1FCFE);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);

    // The status bar first, so that the sample takes the right edge above it.
    sbColours = new TFlatPanel(this);
    sbColours->SetBorderOuter(fsNone);
    // Sized before the panes are made, because Pane copies the bar's height. Six panes of 58 fill
    // the width of 348.
    sbColours->resize(width(), 19);
    SetAlign(sbColours, alBottom);
    spHue = Pane(sbColours, QStringLiteral("H: "));
    spSaturation = Pane(sbColours, QStringLiteral("S: "));
    spValue = Pane(sbColours, QStringLiteral("V: "));
    spRed = Pane(sbColours, QStringLiteral("R: "));
    spGreen = Pane(sbColours, QStringLiteral("G: "));
    spBlue = Pane(sbColours, QStringLiteral("B: "));

    pnlColour = new TBufferPanel(this);
    pnlColour->resize(18, height());
    SetAlign(pnlColour, alRight);

    rbButtonDefault = Radio(this, crButtonDefault, 16, 16);
    rbButtonDisabled = Radio(this, crButtonDisabled, 16, 32);
    rbButtonDown = Radio(this, crButtonDown, 16, 48);
    rbButtonHover = Radio(this, crButtonHover, 16, 64);
    rbWindow = Radio(this, crWindow, 136, 16);
    rbPrimary = Radio(this, crPrimary, 136, 32);
    rbSecondary = Radio(this, crSecondary, 136, 48);
    rbTertiary = Radio(this, crTertiary, 136, 64);
    rbField = Radio(this, crField, 256, 16);
    rbField->resize(80, 16);   // clear of the sample on the right edge

    tbHue = Track(this, QStringLiteral("Hue"), 104);
    tbSaturation = Track(this, QStringLiteral("Saturation"), 144);
    tbValue = Track(this, QStringLiteral("Value"), 184);

    for (QRadioButton* rb : {rbButtonDefault, rbButtonDisabled, rbButtonDown, rbButtonHover, rbWindow,
                             rbPrimary, rbSecondary, rbTertiary, rbField})
        connect(rb, &QRadioButton::clicked, this, [this, rb] { rbButtonDefaultClick(rb); });
    // Unlike clicked, valueChanged also fires when code sets the value, hence the Updating flag.
    for (QSlider* tb : {tbHue, tbSaturation, tbValue})
        connect(tb, &QSlider::valueChanged, this, [this] { tbHueChange(); });

    FormCreate();
}

void TfrmColours::FormCreate()
{
    move(0, 0);
}

int TfrmColours::RoleOf(const QObject* radio) const
{
    const QVariant v = radio ? radio->property("kestranoSelectsRole") : QVariant();
    return v.isValid() ? v.toInt() : crNone;
}

void TfrmColours::rbButtonDefaultClick(QObject* sender)
{
    // Without this the first setValue would run tbHueChange while the other tracks still stand at
    // the previous role's values, and report a mixed colour.
    Updating = true;
    const int role = RoleOf(sender);
    pnlColour->SetColor(SchemeColour(role));
    const TRGB rgb = ColourToRGB(pnlColour->Color());
    const THLS hls = RGBToHLS(rgb);
    tbHue->setMaximum(255);
    tbHue->setPageStep(255);
    tbHue->setValue(hls.H);
    tbSaturation->setValue(hls.S);
    tbValue->setValue(hls.L);
    ShowPanes(hls, rgb);
    Updating = false;
}

void TfrmColours::tbHueChange()
{
    if (Updating)
        return;
    // THLS is ordered H, L, S, so the Value track, which is the lightness, comes second.
    const THLS hls{tbHue->value(), tbValue->value(), tbSaturation->value()};
    const TRGB rgb = HLSToRGB(hls);
    pnlColour->SetColor(RGBToColour(rgb.R, rgb.G, rgb.B));
    for (QRadioButton* rb : {rbButtonDefault, rbButtonDisabled, rbButtonDown, rbButtonHover, rbWindow,
                             rbPrimary, rbSecondary, rbTertiary, rbField}) {
        // With no role picked the sample and the panes still follow the tracks, but nothing is
        // reported.
        if (rb->isChecked()) {
            if (OnColourChange)
                OnColourChange(RoleOf(rb), pnlColour->Color());
            break;
        }
    }
    ShowPanes(hls, rgb);
}

void TfrmColours::ShowPanes(const THLS& hls, const TRGB& rgb)
{
    spHue->setText(QStringLiteral("H: ") + QString::number(hls.H));
    spSaturation->setText(QStringLiteral("S: ") + QString::number(hls.S));
    spValue->setText(QStringLiteral("V: ") + QString::number(hls.L));
    spRed->setText(QStringLiteral("R: ") + QString::number(rgb.R));
    spGreen->setText(QStringLiteral("G: ") + QString::number(rgb.G));
    spBlue->setText(QStringLiteral("B: ") + QString::number(rgb.B));
}
