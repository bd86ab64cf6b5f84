#pragma once
// The virtual list: rows take the height of their own row type, the list scrolls by pixels and
// snaps to row boundaries, and the owner is asked for frames by row type.

#include "uqzControl.h"
#include "uqzRowModel.h"

class TCustomVirtualList : public TCustomVirtualControl, protected IRowGeometry {
    Q_OBJECT
public:
    using TNewListFrameEvent = std::function<void(TCustomVirtualControl* Sender, int TypeID, TVirtualFrame*& Frame)>;

    explicit TCustomVirtualList(QWidget* parent = nullptr);

    // The list's frame factory, told the row type.
    TNewListFrameEvent OnCreateFrame;

    using TCustomVirtualControl::AddItem;
    virtual void AddItem(qint32 TypeID, void* Data);
    // The row at scroll position Y: an exact top gives that row, otherwise the next row
    // (RoundUp) or the row that contains Y; clamped to the rows.
    virtual int IndexAtPixel(int Y, bool RoundUp);
    // Top of the first row of the last full page; -1 when not even the last row fits.
    virtual int LastFittingTop();

    void CalcVisible() override;
    void ScrollTo(int Index) override;
    int PageCount() override;
    int ScrollMax() override;
    int PageSize() override;
    int ScrollPosition() override;
    int MaxTopIndex() override;
    int SpareRows() override;
    void IterateVisible(const TIterateCallback& Callback, void* Data, bool Forward) override;

    // The latest last-page top and scroll direction.
    int LastPageTop() const { return FLastPageTop; }
    bool ScrollingDown() const { return FDown; }

protected:
    virtual void DoCreateFrame(qint32 TypeID, TVirtualFrame*& Frame);
    TVirtualFrame* CreateFrame(qint32 TypeID) override;
    void ReleaseScrolledOut() override;
    void DoScroll(int ScrollCode, int& ScrollPos) override;
    void LayOutVariable() override;
    int TopShowingLast(int Index) override;

    // The row whose raw top is exactly Top (the last-page top is one), else the next row.
    int IndexOfTop(int Top) const;
    int RowHeight(int Index) const;

    int FLastPageTop = 0;
    bool FDown = false;

private:
    using TCustomVirtualControl::DoCreateFrame;

    // ---- the rows as the scrolling arithmetic sees them ----
    int GeoItemCount() const override;
    int GeoLastIndex() const override;
    bool GeoItemVisible(int& index, bool forward) const override;
    int GeoRowTop(int index) const override;
    int GeoRowHeight(int index) const override;
    int GeoTopToScrollPos(int top) const override;
    int GeoIndexAtPixel(int y, bool roundUp) const override;
    int GeoIndexOfTop(int top) const override;
    int GeoClientHeight() const override;
    TCustomVirtualList* Self() const { return const_cast<TCustomVirtualList*>(this); }
};
