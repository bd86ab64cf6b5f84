/*
 * Finds a setting by exact, case-sensitive name in the table of defaults, then lets an environment
 * variable replace the default.
 */
#include "uqzConfig.h"

#include "uqzDefaults.h"
#include "uqzGlobals.h"

#include <QString>

#include <cstdlib>
#include <cstring>

QByteArray ConfigValue(const char* name)
{
    for (const auto& entry : kestrano_defaults::kTable) {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        const QByteArray var = "KESTRANO_" + QByteArray(name).toUpper();
        // A variable that is set but empty still wins, because getenv returns null only for an
        // unset one.
        if (const char* v = std::getenv(var.constData()))
            return QByteArray(v);
        return QByteArray(entry.value);
    }
    throw Exception(QStringLiteral("Unknown setting ") + QLatin1String(name));
}

QByteArray Config::WeaveAlphabet()
{
    return Latin1Bytes(QString::fromUtf8(ConfigValue("WeaveAlphabet")));
}
