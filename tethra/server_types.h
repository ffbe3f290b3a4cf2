#pragma once

#include <QString>
#include <QStringList>

namespace tethra {

// The server types a profile can be given, in the order the box shows them
// (sorted, ignoring case). "ODBC" is honoured when stored but is not offered.
QStringList serverTypes();

// The type a new form starts with.
QString initialServerType();

// The server field means nothing to an ODBC data source, so it is hidden.
bool showsServerField(const QString &serverType);

} // namespace tethra
