#include "stowa/registration_access.h"

#include "platform/files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
#include "platform/reported_writes.h"
#include "platform/settings.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace stowa {
namespace {

// On Windows the Jet driver is found below SystemRoot by the system family,
// and any other family ends silently. That branch is Windows only and left
// out here: on Linux the driver is the MDB driver the settings name.
std::optional<QString> accessDriver(platform::Dialogs &dialogs, const platform::Settings &settings)
{
    const QString driver = pathOnDisk(settings.accessDriverPath());
    if (platform::files::fileExists(driver))
        return driver;
    showEngineMissing(dialogs, driver, EngineHint::ParameterFile);
    return std::nullopt;
}

bool registerDataSource(platform::Registry &registry, platform::Dialogs &dialogs, const QString &driver,
                        const QString &name, const QString &databaseFile, const std::optional<QString> &dbType)
{
    if (!platform::acceptDataSourceName(dialogs, name))
        return false;
    const platform::ToolInputs inputs{.name = name, .databaseFile = pathOnDisk(databaseFile), .dbType = dbType, .driver = driver};
    const platform::RegistryBatch batch = platform::toolWrites(platform::registrations::access, inputs);
    return commitLoad(registry, dialogs, batch, name);
}

} // namespace

bool uf_mstowa(platform::Registry &registry, platform::Dialogs &dialogs, const platform::Settings &settings,
               const QString &as_db, const QString &as_dbfile)
{
    const std::optional<QString> driver = accessDriver(dialogs, settings);
    return driver && registerDataSource(registry, dialogs, *driver, as_db, as_dbfile, u"MDB"_s);
}

bool wf_mstowa(platform::Registry &registry, platform::Dialogs &dialogs, const platform::Settings &settings,
               const QString &as_dbfile, const QString &as_dbpath)
{
    const std::optional<QString> driver = accessDriver(dialogs, settings);
    return driver && registerDataSource(registry, dialogs, *driver, nameBeforeFirstDot(as_dbfile), as_dbpath,
                                        std::nullopt);
}

} // namespace stowa
