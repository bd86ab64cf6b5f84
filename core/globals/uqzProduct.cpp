/*
 * Plain assignments; code that runs earlier sees the globals' previous values.
 */
#include "uqzProduct.h"

#include "uqzGlobals.h"

void InitializeProductConstants()
{
    VersionMajor = 1;
    VersionMinor = 6;
    ProductName = QStringLiteral("Kestrano");
    ProductPrefix = QStringLiteral("ZVK");
}
