#pragma once
// The footer under the result grid: one bar naming the list and the product.

#include "uiGridCells.h"

class TfmeGridFooter : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeGridFooter(QWidget* parent = nullptr);

    TGridCell* pnlFooter;

    void SetCaption(const QString& text);
    QString Caption() const;
    // The caption naming a list ("Overview", "History", "Shortlist", "Finalized list", "Search").
    static QString CaptionFor(const QString& list);
};
