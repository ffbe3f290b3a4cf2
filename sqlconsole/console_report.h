#pragma once

#include <QString>

namespace sqlconsole {

// What the console shows after a run: the result code, CR LF, the error text.
QString consoleReport(long sqlCode, const QString &sqlErrText);

} // namespace sqlconsole
