#pragma once
// The pager bar above the result grid: print, refresh, the page and sort texts, and the page
// and line buttons.

#include "uiGridCells.h"

class TfmeGridHeader : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeGridHeader(QWidget* parent = nullptr);

    TStateButton* bnPrint;
    TStateButton* bnRefresh;
    TGridCell* pnlShowing;
    TGridCell* pnlSort;
    TStateButton* bnFirst;
    TStateButton* bnPrior;
    TStateButton* bnLineUp;
    TStateButton* bnLineDown;
    TStateButton* bnNext;
    TStateButton* bnLast;

    void SetShowing(const QString& text);
    void SetSort(const QString& text);

    // The pager text of a page: "Showing first - last of total", or "No records".
    static QString ShowingText(int first, int rowsInPage, int total);

protected:
    void ShareWidth() override;
};
