#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts program with arguments and does not wait for it. The arguments reach
// the program as given: no shell sees them. Returns whether it started.
bool startProgram(const QString &program, const QStringList &arguments = {});

} // namespace platform
