#pragma once

#include <QString>

namespace platform {

// Reads one value from a parameter file the way Windows reads profile files:
// section and key ignore case, the value is trimmed and loses one pair of
// enclosing quotes, lines starting with ';' are comments, a key ends at the
// first '=', and the first occurrence in the file wins. A relative file name
// is taken from the current folder, ignoring case. Gives defaultValue when the
// file, the section or the key is missing.
QString readProfileValue(const QString &file, const QString &section, const QString &key,
                         const QString &defaultValue);

} // namespace platform
