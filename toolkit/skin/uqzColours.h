#pragma once
// Colour conversions (colour value <-> red, green, blue <-> hue, lightness, saturation) and the
// developer's dialog that tunes the colour scheme of the running client.

#include "uqzWidgets.h"

#include <QDialog>

#include <functional>

class QLabel;
class QRadioButton;
class QSlider;
class TFlatPanel;

struct TRGB {
    int R = 0, G = 0, B = 0;
    bool operator==(const TRGB&) const = default;
};

struct THLS {
    int H = 0, L = 0, S = 0;
    bool operator==(const THLS&) const = default;
};

TColour RGBToColour(int R, int G, int B);
TRGB ColourToRGB(TColour colour);
// Both directions round half to even. They scale by 256 and by 255, so they are close but
// not exact inverses.
THLS RGBToHLS(const TRGB& rgb);
TRGB HLSToRGB(const THLS& hls);

class TfrmColours : public QDialog {
    Q_OBJECT
public:
    explicit TfrmColours(QWidget* owner = nullptr);

    // Called with the selected role and the colour the track bars now make.
    std::function<void(int Role, TColour Colour)> OnColourChange;

    QRadioButton* rbButtonDefault;
    QRadioButton* rbButtonDisabled;
    QRadioButton* rbButtonDown;
    QRadioButton* rbButtonHover;
    QRadioButton* rbWindow;
    QRadioButton* rbPrimary;
    QRadioButton* rbSecondary;
    QRadioButton* rbTertiary;
    QRadioButton* rbField;
    QSlider* tbHue;
    QSlider* tbSaturation;
    QSlider* tbValue;
    TFlatPanel* sbColours;
    QLabel* spHue;
    QLabel* spSaturation;
    QLabel* spValue;
    QLabel* spRed;
    QLabel* spGreen;
    QLabel* spBlue;
    TFlatPanel* pnlColour;

    // The role a radio button selects (crNone for anything else).
    int RoleOf(const QObject* radio) const;

    void rbButtonDefaultClick(QObject* sender);
    void tbHueChange();

private:
    void FormCreate();
    void ShowPanes(const THLS& hls, const TRGB& rgb);

    bool Updating = false;
};
