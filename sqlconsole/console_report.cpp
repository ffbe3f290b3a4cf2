/*
 * Builds the console's result text; an empty error text still leaves the CR LF.
 */
#include "sqlconsole/console_report.h"

using namespace Qt::StringLiterals;

namespace sqlconsole {

QString consoleReport(long sqlCode, const QString &sqlErrText)
{
    return QString::number(sqlCode) + u"\r\n"_s + sqlErrText;
}

} // namespace sqlconsole
