#include "stowa/registration_firebird.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry/program_files.h"
#include "platform/registry/registry.h"
#include "platform/registry/tool_registrations.h"
#include "platform/reported_writes.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/connection_test.h"
#include "stowa/file_registration.h"
#include "stowa/registration_common.h"

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace stowa {
namespace {

// Tells the user and returns false when the library is missing.
bool libraryPresent(Dialogs &dialogs, const QString &path, const QString &role)
{
    if (platform::files::fileExists(path))
        return true;
    dialogs.messageBox(u"提示"_s, role + u"[ "_s + path + u" ]不存在, 请检查后再加载."_s, Dialogs::Icon::StopSign);
    return false;
}

// Connects session to the new data source; a database that does not answer
// gets the fallback program, if one is set.
void tryDataSource(Dialogs &dialogs, platform::Session &session, const platform::Settings &settings,
                   const QString &as_db)
{
    session.properties.dbms = u"ODBC"_s;
    session.properties.autoCommit = false;
    // This first try goes in with the database user, not the Firebird one
    // that the test button takes for "FDB".
    session.properties.dbParm = connectionParameters(settings, as_db, QString());
    {
        // A server that does not answer holds the window for the login timeout.
        const platform::BusyWhile busy(dialogs);
        session.disconnect();
        session.connect();
    }
    if (session.sqlCode() == 0)
        return;
    if (const QString fallback = settings.firebirdFallbackProgram(); !fallback.isEmpty())
        platform::startProgram(fallback, {u"-a"_s});
}

} // namespace

bool uf_fbstowa(platform::Registry &registry, Dialogs &dialogs, platform::Session &session,
                const platform::Settings &settings, const QString &programFolder, const QString &as_db,
                const QString &as_dbfile)
{
    // The data source names the libraries as spelled on disk, so the driver
    // manager finds them whatever case the folder gives them.
    const platform::ToolRegistration &table = platform::registrations::firebird;
    const QString driver = pathOnDisk(platform::platformFile(programFolder, table.driver));
    const QString client = pathOnDisk(platform::platformFile(programFolder, table.client));
    if (!libraryPresent(dialogs, driver, u"数据库驱动文件"_s) || !libraryPresent(dialogs, client, u"数据库连接文件"_s)
        || !platform::acceptDataSourceName(dialogs, as_db))
        return false;
    // Nothing to try when the data source was not written.
    const platform::ToolInputs inputs{.name = as_db, .databaseFile = as_dbfile, .driver = driver, .client = client};
    if (!commitLoad(registry, dialogs, platform::toolWrites(table, inputs), as_db))
        return false;
    tryDataSource(dialogs, session, settings, as_db);
    return true;
}

} // namespace stowa
