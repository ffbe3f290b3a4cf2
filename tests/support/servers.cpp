#include "tests/support/servers.h"

#include <QStringList>

namespace testsupport {

QByteArray missingServerFacts(std::initializer_list<const char *> names)
{
    QByteArrayList missing;
    for (const char *name : names)
        if (qEnvironmentVariableIsEmpty(name))
            missing.append(name);
    if (missing.isEmpty())
        return {};
    return "No server: " + missing.join(", ") + " not set (scripts/start-servers sets them).";
}

bool underCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

} // namespace testsupport
