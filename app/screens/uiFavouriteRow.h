#pragma once
// One saved search in the Favourites list: its name as a link, and the "O" (update) and "X"
// (delete) buttons.

#include "uqzvFrame.h"
#include "uqzWidgets.h"

class QLabel;
class TFlatPanel;

// Frame event ids of the row.
namespace FavouriteRowEvent {
constexpr int Delete = 3;
constexpr int Update = 11;
constexpr int Help = 12;
}

class TfmeFavouriteRow : public TVirtualFrame {
    Q_OBJECT
public:
    static constexpr int RowWidth = 196;
    static constexpr int RowHeight = 19;
    static constexpr TColour NameColour = 0x634A32;
    static constexpr TColour SelectedNameColour = 0x000000;

    explicit TfmeFavouriteRow(QWidget* parent = nullptr);

    TFlatPanel* pnlFavourite;
    QLabel* lblDots;
    QLabel* lblFavourite;
    QLabel* bnUpdate;
    QLabel* bnDelete;

    void SetName(const QString& Name);
    void SetNameColour(TColour Colour);
    TColour NameColourShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceControls();
};
