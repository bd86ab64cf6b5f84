/*
 * Runs a chart's build function until it succeeds once, on the place's first show or a part's
 * first use, and keeps the built view the size of its place.
 */
#include "uiChartParts.h"

void TChartBuilder::Build()
{
    if (built_ || building_ || !build_)
        return;
    building_ = true;
    try {
        build_();
    } catch (...) {
        // built_ stays false, so the next show or use tries again.
        building_ = false;
        throw;
    }
    building_ = false;
    built_ = true;
}

TChartPlace::TChartPlace(QWidget* Parent, TChartBuilder& Builder) : QWidget(Parent), builder_(&Builder) {}

void TChartPlace::Hold(QWidget* View)
{
    view_ = View;
    if (View->parentWidget() != this)
        View->setParent(this);
    View->setGeometry(rect());
    View->show();
}

void TChartPlace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    builder_->Build();
}

void TChartPlace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view_)
        view_->setGeometry(rect());
}
