#include "stowa/registration_firebird.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gui/busy_cursor.h"
#include "platform/registry/odbc_keys.h"
#include "platform/process.h"
#include "platform/program_files.h"
#include "platform/registry/registry.h"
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

platform::RegistryBatch firebirdValues(const QString &as_db, const QString &as_dbfile, const QString &driver,
                                       const QString &client)
{
    const QString source = platform::dataSourceKey(as_db);
    const QString driverName = u"Firebird/InterBase(r) driver"_s;
    const QString entry = platform::driverKey(driverName);
    const struct
    {
        QString key, name, text;
    } values[] = {
        {source, u"Client"_s, client},
        {source, u"Driver"_s, driver},
        {source, u"Dbname"_s, as_dbfile},
        {source, u"fdbname"_s, as_db},
        {source, u"dbType"_s, u"FDB"_s},
        {source, u"DatabaseName"_s, as_db},
        {source, u"SafeThread"_s, u"Y"_s},
        {source, u"UseSchemaIdentifier"_s, u"0"_s},
        {source, u"AutoQuotedIdentifier"_s, u"N"_s},
        {source, u"SensitiveIdentifier"_s, u"N"_s},
        {source, u"QuotedIdentifier"_s, u"Y"_s},
        {source, u"Dialect"_s, u"3"_s},
        {source, u"LockTimeoutWaitTransactions"_s, QString()},
        {source, u"NoWait"_s, u"N"_s},
        {source, u"ReadOnly"_s, u"N"_s},
        {source, u"JdbcDriver"_s, QString()},
        {source, u"CharacterSet"_s, QString()},
        {source, u"Role"_s, QString()},
        {source, u"Description"_s, QString()},
        {platform::driverKey(u"ODBC Drivers"_s), driverName, u"installed"_s},
        {entry, u"Driver"_s, driver},
        {entry, u"Setup"_s, driver},
        {entry, u"APILevel"_s, u"1"_s},
        {entry, u"ConnectFunctions"_s, u"YYY"_s},
        {entry, u"DriverODBCVer"_s, u"03.51"_s},
        {entry, u"FileExtns"_s, u"*.fdb,*.gdb"_s},
        {entry, u"FileUsage"_s, u"0"_s},
        {entry, u"SQLLevel"_s, u"1"_s},
    };
    platform::RegistryBatch batch;
    for (const auto &value : values)
        batch.setString(value.key, value.name, value.text);
    return batch;
}

// Connects session to the new data source; a database that does not answer
// gets the fallback program, if one is set.
void tryDataSource(platform::Session &session, const platform::Settings &settings, const QString &as_db)
{
    session.properties.dbms = u"ODBC"_s;
    session.properties.autoCommit = false;
    // This first try goes in with the database user, not the Firebird one
    // that the test button takes for "FDB".
    session.properties.dbParm = connectionParameters(settings, as_db, QString());
    {
        // A server that does not answer holds the window for the login timeout.
        const platform::BusyCursor busy;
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
    const QString driver = pathOnDisk(platform::platformFile(programFolder, u"OdbcFb.dll"_s));
    const QString client = pathOnDisk(platform::platformFile(programFolder, u"fbclient.dll"_s));
    if (!libraryPresent(dialogs, driver, u"数据库驱动文件"_s) || !libraryPresent(dialogs, client, u"数据库连接文件"_s)
        || !platform::acceptDataSourceName(dialogs, as_db))
        return false;
    // Nothing to try when the data source was not written.
    if (!commitLoad(registry, dialogs, firebirdValues(as_db, as_dbfile, driver, client), as_db))
        return false;
    tryDataSource(session, settings, as_db);
    return true;
}

} // namespace stowa
