/*
 * Lays out the customer area as a fixed panel filled by one centred caption; it connects no
 * handlers and starts nothing of its own.
 */
#include "uiCustomer.h"

#include "uqzPanel.h"
#include "uqzPlainText.h"

#include <QLabel>

TfmeCustomer::TfmeCustomer(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent)
    : TClientArea(AOwner, Parent, Align, std::move(OwnerEvent))
{
    resize(414, height());
    RzPanel1 = new TBufferPanel(this);
    RzPanel1->setGeometry(104, 72, 185, 41);
    auto* caption = new TLabel(QStringLiteral("Customer"), RzPanel1);
    caption->setAlignment(Qt::AlignCenter);
    SetAlign(caption, alClient);
}
