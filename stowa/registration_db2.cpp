#include "stowa/registration_db2.h"

#include "platform/files.h"
#include "platform/registry/odbc_keys.h"
#include "platform/program_files.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

using namespace Qt::StringLiterals;

namespace stowa {

bool uf_db2load(platform::Registry &registry, platform::Dialogs &dialogs, const QString &programFolder,
                const QString &as_db)
{
    const QString driver = platform::platformFile(programFolder, u"DB2CLI.dll"_s);
    if (!platform::files::fileExists(driver)) {
        showEngineMissing(dialogs, programFolder, EngineHint::ParameterFile);
        return false;
    }
    if (!platform::acceptDataSourceName(dialogs, as_db))
        return false;
    const QString source = platform::dataSourceKey(as_db);
    const QString entry = platform::driverKey(u"IBM DB2 ODBC DRIVER"_s);
    platform::RegistryBatch batch;
    batch.setString(source, u"Driver"_s, pathOnDisk(driver));
    batch.setString(source, u"dbTYPE"_s, u"DB2"_s);
    batch.setString(source, u"DatabaseName"_s, as_db);
    batch.setString(entry, u"Driver"_s, pathOnDisk(driver));
    batch.setString(entry, u"Setup"_s, pathOnDisk(platform::platformFile(programFolder, u"DB2ODBC.dll"_s)));
    batch.setString(entry, u"CPTimeout"_s, u"60"_s);
    // Set, not counted up: every load leaves 1.
    batch.setNumber(entry, u"UsageCount"_s, 1);
    return commitLoad(registry, dialogs, batch, as_db);
}

} // namespace stowa
