#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
class RegistryBatch;
} // namespace platform

namespace tethra {

struct Profile;

// Whether a profile of this server type connects through an ODBC data source
// that saving the profile creates ("FireBird", "SybaseASE12.5").
bool savesDataSource(const QString &serverType);

// What creating the data source of a "FireBird" or "SybaseASE12.5" profile
// writes, with the drivers in folder; nothing is checked.
platform::RegistryBatch profileDataSourceWrites(const QString &folder, const Profile &profile);

// odbc.ini is shared by every ODBC program: when the profile's data source
// exists and is not one the manager made (Firebird's fdbname, or Sybase's
// Dbname beside NetworkLibraryName=Winsock, naming it), asks before it is
// replaced (No preselected). True when saving may go on.
bool mayReplaceDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const Profile &profile);

// Whether the data source of a "FireBird" or "SybaseASE12.5" profile can be
// created with the drivers in folder: database and server given, a name the
// driver manager takes, the libraries present. Tells the user what is not.
bool dataSourceReady(platform::Dialogs &dialogs, const QString &folder, const Profile &profile);

} // namespace tethra
