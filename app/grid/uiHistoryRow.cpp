/*
 * Sets up a result row with the History column widths and no right-hand control.
 */
#include "uiHistoryRow.h"

TfmeHistoryRow::TfmeHistoryRow(QWidget* parent) : TResultRow(parent, QStringLiteral("History"), 59, 60, nullptr)
{
    resize(632, height());
}
