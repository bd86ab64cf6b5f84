/*
 * Reads test data files from a source directory fixed at compile time.
 */
#include "support_fixtures.h"

#include <gtest/gtest.h>

#include <QFile>

QByteArray ReadFixture(const char* name)
{
    QFile f(QStringLiteral(KESTRANO_SOURCE_DIR "/tests/core/fixtures/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    // ADD_FAILURE does not return, so a failed open yields an empty array here.
    return f.readAll();
}
