#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class Session;
class Settings;
} // namespace platform

namespace stowa {

// Registers the Firebird database file as_dbfile as the system data source
// as_db of the Firebird driver kept in programFolder, then tries the new data
// source on session with the loader's account. When it does not answer, the
// fallback program of the settings is started with "-a". Reports by message
// box; true when the data source was written.
bool uf_fbstowa(platform::Registry &registry, platform::Dialogs &dialogs, platform::Session &session,
                const platform::Settings &settings, const QString &programFolder, const QString &as_db,
                const QString &as_dbfile);

} // namespace stowa
