#pragma once

#include <QString>

namespace stowa {

// The folder holding programFile: everything before its last '/'. It never
// ends in '/', so a program in the root folder gives "" and paths built as
// folder + "/name" stay right.
QString programFolderOf(const QString &programFile);

// The running program's folder. Needs the application object.
QString uf_getpath();

} // namespace stowa
