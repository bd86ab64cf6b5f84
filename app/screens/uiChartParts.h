#pragma once
// Charts built when first needed.
//
// Every screen is built when the member area is, long before the member sees most of them, and
// a chart costs more to build than the rest of its screen. So a screen builds its chart the
// first time the chart's place is shown or a part of the chart is used, whichever comes first.

#include <QWidget>

#include <functional>

// Builds one screen's chart, once.
class TChartBuilder {
public:
    TChartBuilder() = default;
    TChartBuilder(const TChartBuilder&) = delete;
    TChartBuilder& operator=(const TChartBuilder&) = delete;

    void SetBuild(std::function<void()> Build) { build_ = std::move(Build); }
    // Builds the chart unless it stands. While it is being built, a part used finds what has
    // been made so far.
    void Build();
    bool Built() const { return built_; }

private:
    std::function<void()> build_;
    bool built_ = false;
    bool building_ = false;
};

// One part of a chart (its view, the chart, an axis, a series): used like a pointer to the
// part, it builds the chart the first time it is followed.
template <class T>
class TChartPart {
public:
    explicit TChartPart(TChartBuilder& Builder) : builder_(&Builder) {}
    // A copy is a use: it holds the part itself.
    TChartPart(const TChartPart& Other) : builder_(Other.builder_), part_(Other.get()) {}
    TChartPart& operator=(const TChartPart&) = delete;
    // The chart's builder sets each part as it makes it.
    TChartPart& operator=(T* Part)
    {
        part_ = Part;
        return *this;
    }

    T* get() const
    {
        if (!part_)
            builder_->Build();
        return part_;
    }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }

private:
    TChartBuilder* builder_;
    T* part_ = nullptr;
};

// Where a chart's view stands on its screen: it holds the view's size, alignment and
// visibility from the start, builds the chart when it is first shown, and the view then fills
// it.
class TChartPlace : public QWidget {
    Q_OBJECT
public:
    TChartPlace(QWidget* Parent, TChartBuilder& Builder);

    // The built view (made with the place as its parent), fitted to the place and shown.
    void Hold(QWidget* View);
    QWidget* View() const { return view_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TChartBuilder* builder_;
    QWidget* view_ = nullptr;
};
