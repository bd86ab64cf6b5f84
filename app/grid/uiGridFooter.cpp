/*
 * Builds the bar as one full-width cell whose label is the single store of the caption, written by
 * SetCaption and read back by Caption.
 */
#include "uiGridFooter.h"

#include "uqzGlobals.h"

#include <QLabel>

TfmeGridFooter::TfmeGridFooter(QWidget* parent) : TGridFrame(parent)
{
    resize(633, height());
    pnlFooter = NewCell(this, this, 633, alTop, true, 0, QStringLiteral("Grid Footer"), mkHelp, Qt::AlignCenter);
    SetColourRole(pnlFooter, crSecondary);
    pnlFooter->SetColor(GridColours::Bar);
    pnlFooter->SetBorderSides(AllSides);
    SetCaption(CaptionFor(QStringLiteral("Overview")));
}

void TfmeGridFooter::SetCaption(const QString& text)
{
    pnlFooter->Label()->setText(text);
}

QString TfmeGridFooter::Caption() const
{
    return pnlFooter->Label()->text();
}

QString TfmeGridFooter::CaptionFor(const QString& list)
{
    // An empty ProductName falls back to a fixed name, so the caption never starts with a space.
    const QString product = ProductName.isEmpty() ? QStringLiteral("Kestrano") : ProductName;
    return QStringLiteral("%1 %2").arg(product, list);
}
