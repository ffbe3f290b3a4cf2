#pragma once

#include <QStringList>

namespace norvixctl {

// Runs the command that arguments (the program's, with its name first) give
// and returns the exit code: 0 done, 1 refused or failed, 2 usage.
int run(const QStringList &arguments);

} // namespace norvixctl
