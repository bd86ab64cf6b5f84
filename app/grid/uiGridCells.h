#pragma once
// What the result grid's row, header, pager and footer frames are built from: cells, pictures,
// buttons, and the mouse rules that turn clicks on them into frame event ids.

#include "uiGridCodes.h"
#include "uqzBase.h"   // the help keyword every control carries
#include "uqzPanel.h"
#include "uqzStateButton.h"
#include "uqzvFrame.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;

// The event tag of a control, kept as a property of its own.
void SetEventTag(QWidget* control, int tag);
int EventTag(const QWidget* control);   // 0 when none

// A picture shown centred, shrunk to fit (never enlarged), nothing when empty.
class TGridPicture : public TImage {
    Q_OBJECT
public:
    explicit TGridPicture(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A grid cell: a white buffer panel with flat grid lines and an optional text label 5 pixels
// in; pictures placed with AddRight sit at its right end.
class TGridCell : public TBufferPanel {
    Q_OBJECT
public:
    TGridCell(QWidget* parent, int width, TAlign align, bool withLabel,
              Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* Label() const { return label_; }
    void AddRight(QWidget* picture);
    // Follower takes Leader's place whenever the cell is arranged.
    void SetFollower(QWidget* leader, QWidget* follower);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    QLabel* label_ = nullptr;
    QList<QWidget*> right_;
    QList<std::pair<QWidget*, QWidget*>> followers_;
};

// The small pictures of the rows, drawn once.
namespace GridPictures {
QPixmap ArrowShow();    // the team details are hidden: click to show
QPixmap ArrowHide();    // they are shown: click to hide
QPixmap MoveUpGood();
QPixmap MoveUpBad();
QPixmap MoveNo();
QPixmap MoveDownGood();
QPixmap MoveDownBad();
QPixmap Closed();
QPixmap Examine();
}

// Colours of the grid ($BBGGRR).
namespace GridColours {
constexpr TColour Cell = 0xFFFFFF;
constexpr TColour Selected = 0xE7E7E7;
constexpr TColour Lines = 0xDADADA;
constexpr TColour OddsPlain = 0xD3D3D0;
constexpr TColour OddsShortlisted = 0x83C198;
constexpr TColour OutcomeWon = 0x00D7FE;
constexpr TColour OutcomeOther = 0xE7E7E7;
constexpr TColour Bar = 0xE8E8E8;
constexpr TColour Silver = 0xC0C0C0;
}

// The base of the grid's frames: registers controls with their mouse rules, so each frame
// only says which control does what.
class TGridFrame : public TVirtualFrame {
    Q_OBJECT
public:
    explicit TGridFrame(QWidget* parent, int height = 19);

    // What a control does with the mouse (a set of these bits).
    enum : int {
        mkSelect = 1,        // left down: focus and select the row
        mkFireUp = 2,        // left up: fire the control's tag
        mkSelectFireUp = 4,  // left up: select the row, then fire the tag
        mkDouble = 8,        // double click: fire the tag (44)
        mkHelp = 16,         // right up: ask help for the control's keyword
    };
    void Watch(QWidget* control, int rules);
    // A state button firing its tag on a left mouse-up (after selecting, with Select).
    void WatchButton(TStateButton* button, bool select);
    // A state button firing its tag on every click, repeats included.
    void WatchClickButton(TStateButton* button);

    // Asks help for the control: the frame takes its keyword as its own help keyword (the one the
    // help panel reads from the sender) and fires the help event.
    void AskHelp(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Raises its own resize handling after the children of Qt's layout were placed.
    void resizeEvent(QResizeEvent* event) override;
    virtual void ShareWidth() {}
};

// The team arrows of a row's home and away cells; at most one "hide" arrow shows, as the grid
// opens only one team of a row at a time. A team the row has no details of shows no arrow:
// there is nothing to show or hide.
struct TTeamArrows {
    TGridPicture* HomeUp = nullptr;
    TGridPicture* HomeDown = nullptr;
    TGridPicture* AwayUp = nullptr;
    TGridPicture* AwayDown = nullptr;
    bool HasHome = true;
    bool HasAway = true;
    // Makes the four pictures in the two cells with these mouse rules.
    void Create(TGridFrame* frame, TGridCell* home, TGridCell* away, int rules);
    // Which teams the row bound to the frame has details of; a missing team's arrows go.
    void SetTeams(bool home, bool away);
    void ShowContracted(quint16 group);
    void ShowExpanded(quint16 group);

private:
    void Show(quint16 group, bool expanded);
};

// Three shares of W: W div 3 each, the remainder to the last.
struct TThirds {
    int First, Second, Last;
};
TThirds SplitThree(int W);

// Builders shared by the frames.
TGridCell* NewCell(TGridFrame* frame, QWidget* parent, int width, TAlign align, bool withLabel,
                   int tag, const QString& help, int rules, Qt::Alignment textAlign = Qt::AlignLeft | Qt::AlignVCenter);
TGridPicture* NewPicture(QWidget* parent, const QPixmap& picture, int tag, const QString& help);
// A flat-look button of a row or header: caption, fixed width, look colours.
TStateButton* NewButton(QWidget* parent, int width, TAlign align, const QString& caption, bool bold, int tag,
                        const QString& help, TColour normal, TColour down, TColour hover);

// The base of the column headers: silver, with flat sort buttons that fire their tags.
class TColumnHeader : public TGridFrame {
    Q_OBJECT
public:
    explicit TColumnHeader(QWidget* parent);

protected:
    // width 0: a free share, sized by ShareWidth.
    TStateButton* AddButton(int width, TAlign align, const QString& caption, int tag, const QString& help,
                            bool bold = false);
};
