#pragma once

#include <QString>

namespace platform {

// Whether no one but root can have put the file there: the file and every
// folder above it belong to root and no one else may write them. In a sticky
// folder (/tmp) others may add entries but not replace root's.
bool onlyRootCanChange(const QString &path);

// The same for a folder: it and every folder above it.
bool onlyRootCanChangeFolder(const QString &path);

} // namespace platform
