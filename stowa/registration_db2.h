#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
} // namespace platform

namespace stowa {

// Registers the DB2 database as_db as a system data source of the DB2 driver
// in programFolder, the engine folder; refuses when that driver is missing.
// Reports by message box; true when the data source was written.
bool uf_db2load(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                const QString &as_db);

} // namespace stowa
