#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
} // namespace platform

namespace stowa {

// Registers the database as_db of the local MySQL-type server as the system
// data source as_db of the driver kept in programFolder. Checks no file: a
// missing driver shows up when a program connects. Reports by message box;
// true when the data source was written.
bool uf_mysqlstowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                   const QString &as_db);

} // namespace stowa
