#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
} // namespace platform

namespace stowa {

// Registers the SQL Anywhere database file as_dbfile as the system data source
// as_db: "DB" for the version 9 runtime engine, "DBF" for the version 8 engine,
// both taken from programFolder (gs_dir). The engine is not started: the data
// source's Start value tells the driver how. Reports by message box; true when
// the data source was written.
bool uf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_db, const QString &as_dbfile, const QString &as_dbtype);

// The main window's SQL Anywhere 8 registration of the file as_dbfile (name
// with extension) at as_dbpath, named after as_dbfile up to its first ".". The
// engine is in programFolder (uf_getpath()), or in its subfolder DBEgPath of
// norvix.ini. True when the data source was written: the window then resets
// st_8 to "提示:", empties st_11 and st_12 and calls wf_inivalue.
bool wf_stowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
              const QString &as_dbfile, const QString &as_dbpath);

} // namespace stowa
