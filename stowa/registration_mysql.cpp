/*
 * Registers a data source for the MySQL-type driver: once the name is accepted, the driver table
 * and the inputs become a batch, and commitLoad asks, writes and reports.
 */
#include "stowa/registration_mysql.h"

#include "platform/registry/program_files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
#include "platform/reported_writes.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool uf_mysqlstowa(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                   const QString &as_db)
{
    // The one refusal decided here; a later one comes out of commitLoad.
    if (!platform::acceptDataSourceName(dialogs, as_db))
        return false;
    const platform::ToolRegistration &table = platform::registrations::mysql;
    // Members not named here, such as databaseFile and dbType, keep their defaults.
    const platform::ToolInputs inputs{.name = as_db,
                                      .driver = pathOnDisk(platform::platformFile(programFolder, table.driver)),
                                      .setup = pathOnDisk(platform::platformFile(programFolder, table.setup))};
    const platform::RegistryBatch batch = platform::toolWrites(table, inputs);
    return commitLoad(registry, dialogs, batch, as_db);
}

} // namespace stowa
