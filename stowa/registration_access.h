#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class Settings;
} // namespace platform

namespace stowa {

// Registers the Access database file as_dbfile as the system data source as_db
// of the MDB driver that the settings name. Reports by message box; true when
// the data source was written.
bool uf_mstowa(platform::Registry &registry, platform::Dialogs &dialogs, const platform::Settings &settings,
               const QString &as_db, const QString &as_dbfile);

// The main window's Access registration of the file as_dbfile (name with
// extension) at as_dbpath, named after as_dbfile up to its first ".". True when
// the data source was written: the window then resets st_8 to "提示:", empties
// st_11 and st_12 and calls wf_inivalue.
bool wf_mstowa(platform::Registry &registry, platform::Dialogs &dialogs, const platform::Settings &settings,
               const QString &as_dbfile, const QString &as_dbpath);

} // namespace stowa
