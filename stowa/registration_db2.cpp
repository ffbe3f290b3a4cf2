/*
 * Registers a DB2 data source from the driver in the engine folder. The driver file is checked
 * first, then the name; only then is a batch built and handed to commitLoad, whose result is
 * returned. Either early exit leaves the registry untouched.
 */
#include "stowa/registration_db2.h"

#include "platform/files.h"
#include "platform/registry/program_files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
#include "platform/reported_writes.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool uf_db2load(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                const QString &as_db)
{
    const platform::ToolRegistration &table = platform::registrations::db2;
    const QString driver = platform::platformFile(programFolder, table.driver);
    if (!platform::files::fileExists(driver)) {
        // The message is given the folder searched, not the path of the driver.
        showEngineMissing(dialogs, programFolder, EngineHint::ParameterFile);
        return false;
    }
    if (!platform::acceptDataSourceName(dialogs, as_db))
        return false;
    // The setup library is not looked for: the load goes on without it.
    const platform::ToolInputs inputs{.name = as_db,
                                      .driver = pathOnDisk(driver),
                                      .setup = pathOnDisk(platform::platformFile(programFolder, table.setup))};
    // The batch is built without the registry; commitLoad compares it with what is there and
    // writes it.
    const platform::RegistryBatch batch = platform::toolWrites(table, inputs);
    return commitLoad(registry, dialogs, batch, as_db);
}

} // namespace stowa
