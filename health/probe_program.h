#pragma once

#include <QStringList>

// The child's side of the checks that may crash or hang the process that
// runs them: norvix-odbc-probe.
namespace platform::health {

// "library PATH": loads the library as the driver manager would and looks for
// the entry points it calls. "connect": connects the session that stdin
// describes (a JSON object, password included) and runs its probe. Writes one
// JSON object to stdout and returns the exit code: 0 answered, 2 usage.
int runProbe(const QStringList &arguments);

} // namespace platform::health
