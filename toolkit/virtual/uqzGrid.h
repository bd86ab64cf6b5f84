#pragma once
// The virtual grid: the variable-height list with a row hierarchy. Rows carry a level and a
// 16-bit group; a parent row contracts (hides) the children of one group and expands them
// again. Requests inside an update are queued and done together at its end. Up to three fixed
// frames (outer header, column header, footer) report their events under pseudo items.

#include "uqzList.h"

#include <QPointer>

// Pseudo item types of the fixed frames.
namespace VirtualFixedFrame {
constexpr qint32 OuterHeader = -1;
constexpr qint32 OuterFooter = -2;
constexpr qint32 Header = -3;
constexpr qint32 Footer = -4;
}

// Sets every field of an item record to zero (no frame, no data).
void ClearVirtualItem(TVirtualItem& Item);

class TCustomVirtualGrid : public TCustomVirtualList, protected IRowSource {
    Q_OBJECT
public:
    explicit TCustomVirtualGrid(QWidget* parent = nullptr);
    ~TCustomVirtualGrid() override;

    virtual void Contract(int Index, quint16 Group, bool Recursive);
    virtual void ContractLevel(qint16 Level, quint16 Group, bool Recursive);
    virtual void Expand(int Index, quint16 Group, bool Recursive);
    virtual void ExpandLevel(qint16 Level, quint16 Group, bool Recursive);
    virtual bool HasChildren(int Index);

    bool IsContracted(int Index, quint16 Group) const { return FRanges.IsContracted(Index, Group); }
    bool IsExpanded(int Index, quint16 Group) const { return !IsContracted(Index, Group); }

    // The fixed frames. The grid takes the frame in and frees the one it replaces; on the
    // grid's destruction a frame goes back to the parent it came with (freed when it had none).
    void SetOuterHeader(TVirtualFrame* Frame);
    void SetHeader(TVirtualFrame* Frame);
    void SetFooter(TVirtualFrame* Frame);
    TVirtualFrame* OuterHeader() const { return FFixed[0].Frame; }
    TVirtualFrame* Header() const { return FFixed[2].Frame; }
    TVirtualFrame* Footer() const { return FFixed[3].Frame; }

    void EndUpdate() override;
    bool ItemVisible(int& Index, bool Forward) override;
    int TopToScrollPos(int Top) override;
    int IndexAtPixel(int Y, bool RoundUp) override;
    int PixelToRelative(int Y) override;
    int IndexOfFrame(TVirtualFrame* Frame) override;
    int Count() override;
    int LastIndex() override;
    int ScrollMax() override;
    void ResetState() override;

    // The bookkeeping, for tests and diagnostics.
    const TRowRanges& Ranges() const { return FRanges; }
    TRowRanges& Ranges() { return FRanges; }

protected:
    void BeforeClear() override;
    void FrameEventHandler(TVirtualFrame* Sender, int EventID) override;
    void ArrangeParts() override;

    // After a batch: the top row stays on a visible row, then every frame is bound afresh.
    void AfterContract();
    void AfterExpand();
    void Relayout();
    void NotifyParent(int Index, quint16 Group, bool Contracted);

    TRowRanges FRanges;

private:
    struct TFixed {
        QPointer<TVirtualFrame> Frame;
        QPointer<QWidget> Owner; // the parent the frame came with
    };
    void SetFixed(int Place, TVirtualFrame* Frame);
    void ReturnFixed(TFixed& Fixed);

    // ---- the rows as the bookkeeping reads them ----
    int RowCount() const override { return ItemCount(); }
    int RowTypeID(int i) const override { return FItems[size_t(i)].TypeID; }
    int RowTop(int i) const override { return FItems[size_t(i)].Top; }
    qint16 RowLevel(int i) const override { return FItems[size_t(i)].Level; }
    quint16 RowGroup(int i) const override { return FItems[size_t(i)].Group; }
    int TypeHeight(int typeID) const override;

    // Outer header, outer footer (never filled), header, footer.
    TFixed FFixed[4];
};

// The grid as screens place it.
class TVirtualGrid final : public TCustomVirtualGrid {
    Q_OBJECT
public:
    explicit TVirtualGrid(QWidget* parent = nullptr) : TCustomVirtualGrid(parent) {}
};
