#pragma once
// A row of the History list: a settled bet of a past period.

#include "uiOverviewRow.h"

class TfmeHistoryRow : public TResultRow {
    Q_OBJECT
public:
    explicit TfmeHistoryRow(QWidget* parent = nullptr);
};
