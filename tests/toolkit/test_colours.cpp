#include "uqzColours.h"
#include "uqzPanel.h"
#include "uqzWidgets.h"
#include "painted.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <vector>

namespace {
TRGB Rgb(TColour c)
{
    return ColourToRGB(c);
}
}

TEST(ColourValues, SplitAndJoinByBytes)
{
    EXPECT_EQ(Rgb(0xC1A283), (TRGB{131, 162, 193}));
    EXPECT_EQ(RGBToColour(131, 162, 193), 0xC1A283u);
    EXPECT_EQ(Rgb(0x0000FF), (TRGB{255, 0, 0}));
    EXPECT_EQ(Rgb(0xFF0000), (TRGB{0, 0, 255}));
    EXPECT_EQ(ToQColor(0x0080FF), QColor(255, 128, 0));
    EXPECT_EQ(FromQColor(QColor(255, 128, 0)), 0x0080FFu);
    for (TColour c : {0x000000u, 0xFFFFFFu, 0x123456u, 0xEADFD5u})
        EXPECT_EQ(FromQColor(ToQColor(c)), c);
}

struct THlsCase {
    TRGB rgb;
    THLS hls;
};

TEST(ColourConversion, RgbToHlsMatchesKnownValues)
{
    const std::vector<THlsCase> cases = {
        {{131, 162, 193}, {149, 162, 84}},   // $C1A283, the primary colour
        {{108, 134, 160}, {149, 134, 55}},   // $A0866C, the status fade's start
        {{255, 255, 255}, {0, 255, 0}},
        {{0xD5, 0xDF, 0xEA}, {150, 224, 83}},   // $EADFD5
        {{0xE7, 0xE7, 0xE7}, {0, 231, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        // Two channels share the largest value: the later test wins (blue over green).
        {{0xD0, 0xD3, 0xD3}, {128, 210, 8}},
        // A red leaning to blue continues the hue circle at its top rather than below 0.
        {{255, 0, 1}, {255, 128, 255}},
        {{200, 50, 100}, {241, 125, 154}},
        // Saturation of a fully saturated colour stays within a byte.
        {{255, 0, 0}, {0, 128, 255}},
        {{0, 255, 0}, {85, 128, 255}},
        {{0, 0, 255}, {170, 128, 255}},
    };
    for (const THlsCase& c : cases) {
        const THLS h = RGBToHLS(c.rgb);
        EXPECT_EQ(h, c.hls) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B << " gave " << h.H << "," << h.L
                            << "," << h.S;
    }
}

TEST(ColourConversion, HlsToRgbMatchesKnownValues)
{
    EXPECT_EQ(HLSToRGB({149, 162, 84}), (TRGB{131, 162, 193}));
    EXPECT_EQ(RGBToColour(131, 162, 193), 0xC1A283u);
    for (int h : {0, 1, 77, 255})
        EXPECT_EQ(HLSToRGB({h, 200, 0}), (TRGB{200, 200, 200}));
    // Not an exact inverse: $EADFD5 comes back as $EADFD6.
    const TRGB back = HLSToRGB(RGBToHLS(Rgb(0xEADFD5)));
    EXPECT_EQ(RGBToColour(back.R, back.G, back.B), 0xEADFD6u);
    // 2.5 and 3.5 steps of the scale round to the even neighbour.
    EXPECT_EQ(HLSToRGB({0, 128, 255}), (TRGB{255, 1, 1}));
}

TEST(ColourConversion, RoundTripsStayClose)
{
    // The two directions scale by 256 and 255 (and the hue by 42.6 a sextant): close but
    // not exact inverses. No channel moves by more than 3% of its range, greys stay exact
    // up to one step.
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const TRGB back = HLSToRGB(RGBToHLS({r, g, b}));
                for (int v : {back.R, back.G, back.B})
                    ASSERT_TRUE(v >= 0 && v <= 255);
                worst = std::max({worst, std::abs(back.R - r), std::abs(back.G - g), std::abs(back.B - b)});
            }
    EXPECT_LE(worst, 8);
    for (int v = 0; v < 256; ++v) {
        const TRGB back = HLSToRGB(RGBToHLS({v, v, v}));
        EXPECT_LE(std::abs(back.R - v), 1) << v;
        EXPECT_TRUE(back.R == back.G && back.G == back.B);
    }
    for (TColour c : {0xD3D3D0u, 0xC0C0C0u, 0xE7E7E7u, 0xFFFFFFu, 0xEADFD5u, 0xC1A283u, 0xF1FCFEu}) {
        const TRGB a = Rgb(c), back = HLSToRGB(RGBToHLS(a));
        EXPECT_LE(std::abs(back.R - a.R), 2) << std::hex << c;
        EXPECT_LE(std::abs(back.G - a.G), 2) << std::hex << c;
        EXPECT_LE(std::abs(back.B - a.B), 2) << std::hex << c;
    }
}

// ---- the dialog ----

class ColourDialog : public ::testing::Test {
protected:
    struct TCall {
        int role;
        TColour colour;
    };
    void SetUp() override
    {
        dialog.OnColourChange = [this](int role, TColour colour) { calls.push_back({role, colour}); };
    }
    TfrmColours dialog;
    std::vector<TCall> calls;
};

TEST_F(ColourDialog, StartsUnselectedAndQuiet)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Colours"));
    EXPECT_EQ(dialog.size(), QSize(348, 271));
    EXPECT_EQ(dialog.pos(), QPoint(0, 0));
    EXPECT_EQ(dialog.tbHue->value(), 1);
    dialog.tbSaturation->setValue(100);
    EXPECT_TRUE(calls.empty());   // no role selected yet
}

TEST_F(ColourDialog, OneRadioPerRoleWithItsCaption)
{
    const std::vector<QRadioButton*> radios = {dialog.rbButtonDefault, dialog.rbButtonDisabled, dialog.rbButtonDown,
                                               dialog.rbButtonHover,   dialog.rbWindow,         dialog.rbField,
                                               dialog.rbPrimary,       dialog.rbSecondary,      dialog.rbTertiary};
    for (int role = 0; role < ColourRoleCount; ++role) {
        EXPECT_EQ(dialog.RoleOf(radios[role]), role);
        EXPECT_EQ(radios[role]->text(), RoleCaption(role));
    }
}

TEST_F(ColourDialog, SelectingARoleSetsTheTracksWithoutACallback)
{
    dialog.show();
    QTest::mouseClick(dialog.rbButtonHover, Qt::LeftButton);
    ASSERT_TRUE(dialog.rbButtonHover->isChecked());
    // $E7E7E7 is a grey: hue and saturation 0 stand at the minimum 1, value at 231.
    EXPECT_EQ(dialog.tbHue->value(), 1);
    EXPECT_EQ(dialog.tbSaturation->value(), 1);
    EXPECT_EQ(dialog.tbValue->value(), 231);
    EXPECT_EQ(dialog.spHue->text(), QStringLiteral("H: 0"));
    EXPECT_EQ(dialog.spValue->text(), QStringLiteral("V: 231"));
    EXPECT_EQ(dialog.spRed->text(), QStringLiteral("R: 231"));
    EXPECT_EQ(dialog.pnlColour->Color(), 0xE7E7E7u);
    EXPECT_TRUE(calls.empty());

    dialog.tbSaturation->setValue(40);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].role, crButtonHover);
    const TRGB tinted = HLSToRGB({1, 231, 40});
    EXPECT_EQ(calls[0].colour, RGBToColour(tinted.R, tinted.G, tinted.B));
    EXPECT_NE(calls[0].colour, 0xE7E7E7u);
    EXPECT_EQ(dialog.spSaturation->text(), QStringLiteral("S: 40"));
    EXPECT_EQ(dialog.pnlColour->Color(), calls[0].colour);
}

TEST_F(ColourDialog, PrimaryStartsFromItsSchemeColour)
{
    dialog.show();
    QTest::mouseClick(dialog.rbPrimary, Qt::LeftButton);
    EXPECT_EQ(dialog.tbHue->value(), 149);
    EXPECT_EQ(dialog.tbValue->value(), 162);
    EXPECT_EQ(dialog.tbSaturation->value(), 84);
    // Secondary starts from the same grey as Button Hover.
    QTest::mouseClick(dialog.rbSecondary, Qt::LeftButton);
    EXPECT_EQ(dialog.tbValue->value(), 231);
    EXPECT_TRUE(calls.empty());
    dialog.tbValue->setValue(200);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].role, crSecondary);
    EXPECT_EQ(calls[0].colour, RGBToColour(200, 200, 200));
}

TEST_F(ColourDialog, RecoloursTheRunningClientLive)
{
    // A stand-in for the client: panels carrying roles, recoloured by the dialog's callback.
    QWidget client;
    client.resize(200, 100);
    auto* primary = new TBufferPanel(&client);
    SetColourRole(primary, crPrimary);
    SetControlColour(primary, SchemeColour(crPrimary));
    primary->setGeometry(0, 0, 100, 100);
    auto* window = new TBufferPanel(&client);
    SetColourRole(window, crWindow);
    SetControlColour(window, SchemeColour(crWindow));
    window->setGeometry(100, 0, 100, 100);
    client.show();
    dialog.OnColourChange = [&](int role, TColour colour) {
        for (QWidget* w : client.findChildren<QWidget*>())
            if (ColourRole(w) == role)
                SetControlColour(w, colour);
    };
    dialog.show();
    QTest::mouseClick(dialog.rbPrimary, Qt::LeftButton);
    // Drag the hue with the keyboard, as a user would with the track bar focused.
    dialog.tbHue->setFocus();
    QTest::keyClick(dialog.tbHue, Qt::Key_Right);
    const TRGB rgb = HLSToRGB({150, 162, 84});
    EXPECT_EQ(ControlColour(primary), RGBToColour(rgb.R, rgb.G, rgb.B));
    EXPECT_EQ(ControlColour(window), 0xFFFFFFu);
    EXPECT_EQ(PaintedAt(primary, {50, 50}), QColor(rgb.R, rgb.G, rgb.B));
    EXPECT_EQ(PaintedAt(window, {50, 50}), QColor(Qt::white));
}

TEST_F(ColourDialog, Screenshot)
{
    dialog.show();
    QTest::mouseClick(dialog.rbPrimary, Qt::LeftButton);
    dialog.tbHue->setValue(120);
    const QString folder = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    ASSERT_TRUE(dialog.grab().save(folder + QStringLiteral("/colour-dialog.png")));
}
