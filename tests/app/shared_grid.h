#pragma once
// The result grid as the member area's screens share it: the grid with its pager above the
// rows and its footer below.

#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"

struct TSharedGrid {
    TfmeGrid* grid;
    TfmeGridHeader* pager;
    TfmeGridFooter* footer;
};

inline TSharedGrid NewSharedGrid(QWidget* host, TAlign align)
{
    auto* grid = new TfmeGrid(host, host, align);
    auto* pager = new TfmeGridHeader;
    auto* footer = new TfmeGridFooter;
    grid->gdMain->SetOuterHeader(pager);
    grid->gdMain->SetFooter(footer);
    return {grid, pager, footer};
}
