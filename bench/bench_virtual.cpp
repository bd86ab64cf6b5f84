// The virtual control against Qt's own QListView (uniform item sizes) over a model of the
// same rows, measured in the same run: filling a million rows, and scrolling by one row, by
// one page and from end to end, at a thousand and at a million rows.

#include "uqzControl.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

namespace {

constexpr int Million = 1000000;

// Adds the blocks malloc maps separately (hblkhd) to those in its arenas (uordblks); without the
// first, a large array of a million entries could be missing from the figure.
size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

class TBenchRow : public TVirtualFrame {
public:
    TBenchRow()
    {
        Label = new QLabel(this);
        Label->setGeometry(2, 0, 300, DesignHeight);
    }
    QLabel* Label;
};

struct TVirtualFixture {
    std::unique_ptr<TVirtualControl> Control;
    int Created = 0;

    explicit TVirtualFixture(int rows)
    {
        Control = std::make_unique<TVirtualControl>();
        Control->SetScrollbar(sbAsNeeded);
        Control->resize(400, 600);
        // The handler captures this, so the fixture must stay at one address while the control can
        // call it. Created counts the frames made, not the rows loaded.
        Control->OnCreateFrame = [this](TCustomVirtualControl*, TVirtualFrame*& frame) {
            ++Created;
            frame = new TBenchRow;
        };
        // Data holds the row number itself, cast to a pointer, so the fixture stores nothing per
        // row and row 0 is a null pointer. The cast of Frame relies on OnCreateFrame making
        // nothing but TBenchRow.
        Control->OnLoadFrame = [](TCustomVirtualControl*, TVirtualItem item) {
            static_cast<TBenchRow*>(item.Frame)->Label->setText(
                QStringLiteral("Row %1").arg(reinterpret_cast<intptr_t>(item.Data)));
        };
        Control->show();
        QCoreApplication::processEvents();
        Fill(rows);
    }

    // Does not clear first, and the numbers start at 0 on every call; BM_VirtualFill therefore
    // constructs with 0 rows and times a separate call.
    void Fill(int rows)
    {
        Control->BeginUpdate();
        for (int i = 0; i < rows; ++i)
            Control->Add(reinterpret_cast<void*>(intptr_t(i)));
        Control->EndUpdate();
    }
};

class TRowsModel : public QAbstractListModel {
public:
    explicit TRowsModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QStringLiteral("Row %1").arg(index.row());
        if (role == Qt::SizeHintRole)
            return QSize(300, TVirtualFrame::DesignHeight);
        return {};
    }

private:
    int rows_;
};

struct TListViewFixture {
    // Declared before View so that it is destroyed after it: setModel does not take ownership.
    std::unique_ptr<TRowsModel> Model;
    std::unique_ptr<QListView> View;

    explicit TListViewFixture(int rows)
    {
        Model = std::make_unique<TRowsModel>(rows);
        View = std::make_unique<QListView>();
        View->setUniformItemSizes(true);
        View->resize(400, 600);
        View->setModel(Model.get());
        View->show();
        // Lays the items out now, inside the constructor, instead of leaving it to a delayed
        // layout in the event loop.
        View->doItemsLayout();
        QCoreApplication::processEvents();
    }
    int RowsPerPage() const { return View->viewport()->height() / TVirtualFrame::DesignHeight; }
    void ScrollToRow(int row)
    {
        View->scrollTo(Model->index(row, 0), QAbstractItemView::PositionAtTop);
        // repaint draws before returning; update would only queue the drawing, which would then
        // fall outside the timed step.
        View->viewport()->repaint();
    }
};

// ---- filling ----

void BM_VirtualFill(benchmark::State& state)
{
    const int rows = int(state.range(0));
    int created = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<TVirtualFixture>(0);
        // Taken once the empty window is up, so the difference covers what filling adds:
        // 16,000,000 bytes more would give 16 per item. Each iteration overwrites the figure, so
        // the last one is reported.
        const size_t before = HeapInUse();
        state.ResumeTiming();
        f->Fill(rows);
        state.PauseTiming();
        bytes = double(HeapInUse() - before) / rows;
        created = f->Created;
        f.reset();
        state.ResumeTiming();
    }
    state.counters["frames_created"] = created;
    state.counters["bytes_per_item"] = bytes;
}
BENCHMARK(BM_VirtualFill)->Arg(Million)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListViewFill(benchmark::State& state)
{
    const int rows = int(state.range(0));
    double bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        // The constructor lays out the rows, so it is what gets timed; both the time and the heap
        // growth include making and showing the view.
        auto f = std::make_unique<TListViewFixture>(rows);
        state.PauseTiming();
        bytes = double(HeapInUse() - before) / rows;
        f.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_item"] = bytes;
}
BENCHMARK(BM_ListViewFill)->Arg(Million)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- scrolling: 0 one row, 1 one page, 2 end to end ----

int NextTop(int kind, int top, int page, int maxTop)
{
    switch (kind) {
    case 0: return top + 1 > maxTop ? 0 : top + 1;
    case 1: return top + page > maxTop ? 0 : top + page;
    default: return top == 0 ? maxTop : 0;
    }
}

void BM_VirtualScroll(benchmark::State& state)
{
    const int kind = int(state.range(0));
    TVirtualFixture f(int(state.range(1)));
    TVirtualControl& vc = *f.Control;
    const int page = vc.VisibleRows();
    const int maxTop = vc.MaxTopIndex();
    int top = 0;
    for (auto _ : state) {
        top = NextTop(kind, top, page, maxTop);
        vc.ScrollTo(top);
    }
    // Set beside rows_on_screen, this shows whether scrolling reuses frames or keeps making new
    // ones.
    state.counters["frames_created"] = f.Created;
    state.counters["rows_on_screen"] = vc.Capacity();
}
BENCHMARK(BM_VirtualScroll)
    ->ArgNames({"kind", "rows"})
    ->ArgsProduct({{0, 1, 2}, {1000, Million}})
    ->Unit(benchmark::kMicrosecond);

void BM_ListViewScroll(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int rows = int(state.range(1));
    TListViewFixture f(rows);
    const int page = f.RowsPerPage();
    const int maxTop = rows - page;
    int top = 0;
    for (auto _ : state) {
        top = NextTop(kind, top, page, maxTop);
        f.ScrollToRow(top);
    }
    state.counters["rows_on_screen"] = page;
}
BENCHMARK(BM_ListViewScroll)
    ->ArgNames({"kind", "rows"})
    ->ArgsProduct({{0, 1, 2}, {1000, Million}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
