#include "stowa/registration_mysql.h"

#include "platform/registry/odbc_keys.h"
#include "platform/program_files.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool uf_mysqlstowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                   const QString &as_db)
{
    if (!platform::acceptDataSourceName(dialogs, as_db))
        return false;
    const QString driver = pathOnDisk(platform::platformFile(programFolder, u"myodbc5.dll"_s));
    const QString setup = pathOnDisk(platform::platformFile(programFolder, u"myodbc5S.dll"_s));
    const QString source = platform::dataSourceKey(as_db);
    const QString driverName = u"MySQL ODBC 5.1 Driver"_s;
    platform::RegistryBatch batch;
    batch.setString(source, u"Port"_s, u"3306"_s);
    batch.setString(source, u"Driver"_s, driver);
    batch.setString(source, u"Database"_s, as_db);
    batch.setString(source, u"DatabaseName"_s, as_db);
    // The server always runs on this computer; with this name the driver
    // takes the server's standard local socket.
    batch.setString(source, u"Server"_s, u"localhost"_s);
    batch.setString(platform::driverKey(driverName), u"Driver"_s, driver);
    batch.setString(platform::driverKey(driverName), u"Setup"_s, setup);
    batch.setString(platform::driverKey(u"ODBC Drivers"_s), driverName, u"installed"_s);
    return commitLoad(registry, dialogs, batch, as_db);
}

} // namespace stowa
