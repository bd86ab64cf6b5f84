#pragma once
// The result grid as the member area's screens share it: the grid with its pager above the
// rows and its footer below.

#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiScreen.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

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

// The member area's column in a host window: a place for the screen of the given height at
// the top, the shared grid under it taking the rest.
struct TScreenColumn {
    QWidget* top;
    TSharedGrid shared;
};

inline TScreenColumn NewScreenColumn(QWidget* host, int topHeight)
{
    auto* top = new QWidget(host);
    top->setFixedHeight(topHeight);
    const TSharedGrid shared = NewSharedGrid(host, alNone);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(shared.grid, 1);
    return {top, shared};
}

// Ends a test's window as the member area ends: the screens first, then the grid they share.
inline void CloseAsTheMemberArea(std::unique_ptr<QWidget>& host)
{
    if (host) {
        // Guarded before the first goes, in case one screen takes another with it.
        QList<QPointer<TClientScreen>> screens;
        for (TClientScreen* screen : host->findChildren<TClientScreen*>())
            screens << screen;
        for (const QPointer<TClientScreen>& screen : screens)
            delete screen.data();
    }
    host.reset();
}
