#include "tethra/profile_data_source.h"

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry/odbc_keys.h"
#include "platform/program_files.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "tethra/profile_store.h"

#include <utility>

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace tethra {

namespace {

struct Value
{
    QString name;
    QString text;
};

const QString dataSources = u"ODBC Data Sources"_s;
const QString drivers = u"ODBC Drivers"_s;

void setAll(platform::RegistryBatch &batch, const QString &key, std::initializer_list<Value> values)
{
    for (const Value &value : values)
        batch.setString(key, value.name, value.text);
}

platform::RegistryBatch firebirdWrites(const QString &driver, const QString &client, const Profile &p)
{
    const QString driverName = u"Firebird/InterBase(r) driver"_s;
    const QString entry = platform::driverKey(driverName);
    platform::RegistryBatch batch;
    setAll(batch, platform::dataSourceKey(p.database),
           {{u"Client"_s, client},
            {u"Driver"_s, driver},
            {u"Dbname"_s, p.server + u':' + p.database},
            {u"fdbname"_s, p.database},
            {u"SafeThread"_s, u"Y"_s},
            {u"UseSchemaIdentifier"_s, u"0"_s},
            {u"AutoQuotedIdentifier"_s, u"N"_s},
            {u"SensitiveIdentifier"_s, u"N"_s},
            {u"QuotedIdentifier"_s, u"Y"_s},
            {u"Dialect"_s, u"3"_s},
            {u"LockTimeoutWaitTransactions"_s, QString()},
            {u"NoWait"_s, u"N"_s},
            {u"ReadOnly"_s, u"N"_s},
            {u"JdbcDriver"_s, u"IscDbc"_s},
            {u"CharacterSet"_s, QString()},
            {u"Role"_s, QString()},
            {u"Description"_s, QString()}});
    batch.setString(platform::dataSourceKey(dataSources), p.database, driverName);
    setAll(batch, entry, {{u"Driver"_s, driver}, {u"Setup"_s, driver}});
    batch.setNumber(entry, u"UsageCount"_s, 1);
    setAll(batch, entry,
           {{u"FileExtns"_s, u"*.fdb,*.gdb"_s},
            {u"APILevel"_s, u"1"_s},
            {u"ConnectFunctions"_s, u"YYY"_s},
            {u"FileUsage"_s, u"0"_s},
            {u"DriverODBCVer"_s, u"03.51"_s},
            {u"SQLLevel"_s, u"1"_s}});
    batch.setString(platform::driverKey(drivers), driverName, u"installed"_s);
    return batch;
}

platform::RegistryBatch sybaseWrites(const QString &driver, const QString &setup, const Profile &p)
{
    const QString driverName = u"Sybase ASE ODBC Driver"_s;
    platform::RegistryBatch batch;
    setAll(batch, platform::dataSourceKey(p.database),
           {{u"Driver"_s, driver},
            {u"Dbname"_s, p.database},
            {u"Database"_s, p.database},
            {u"NetworkAddress"_s, p.server},
            {u"NetworkLibraryName"_s, u"Winsock"_s},
            {u"Description"_s, QString()},
            {u"Databases"_s, QString()},
            {u"LogonID"_s, QString()},
            {u"Charset"_s, QString()},
            {u"WorkStationID"_s, QString()},
            {u"Language"_s, QString()},
            {u"ApplicationName"_s, QString()},
            {u"InitializationString"_s, QString()},
            {u"XAOpenStringParameters"_s, QString()},
            {u"FailoverNetworkAddress"_s, QString()},
            {u"TrustedRootsFileName"_s, QString()},
            {u"SybaseLDAPURL"_s, QString()},
            {u"SybaseServerName"_s, QString()},
            {u"InterfacesFile"_s, QString()},
            {u"InterfacesFileServerName"_s, QString()},
            {u"ApplicationUsingThreads"_s, u"1"_s},
            {u"PasswordEncryption"_s, u"0"_s},
            {u"CursorCacheSize"_s, u"1"_s},
            {u"PacketSize"_s, u"0"_s},
            {u"RaiserrorPositionBehavior"_s, u"0"_s},
            {u"SelectMethod"_s, u"1"_s},
            {u"ArraySize"_s, u"50"_s},
            {u"OptimizePrepare"_s, u"2"_s},
            {u"EnableQuotedIdentifiers"_s, u"0"_s},
            {u"EnableDescribeParam"_s, u"0"_s},
            {u"DefaultLongDataBuffLen"_s, u"1024"_s},
            {u"DistributedTransactionModel"_s, u"0"_s},
            {u"TightlyCoupledTransactions"_s, u"1"_s},
            {u"UseSSL"_s, u"0"_s},
            {u"UseSybaseLDAP"_s, u"0"_s},
            {u"UseLDAPHAServer"_s, u"0"_s},
            {u"TruncateTimeTypeFractions"_s, u"0"_s}});
    batch.setString(platform::driverKey(drivers), driverName, u"installed"_s);
    batch.setString(platform::dataSourceKey(dataSources), p.database, driverName);
    setAll(batch, platform::driverKey(driverName),
           {{u"Driver"_s, driver},
            {u"Setup"_s, setup},
            {u"AltDefaults"_s, u"1"_s},
            {u"APILevel"_s, u"1"_s},
            {u"ConnectFunctions"_s, u"YYY"_s},
            {u"CPTimeout"_s, u"60"_s},
            {u"DriverODBCVer"_s, u"04.10"_s},
            {u"FileUsage"_s, u"0"_s},
            {u"SQLLevel"_s, u"0"_s}});
    return batch;
}

bool present(Dialogs &dialogs, const QString &file, const QString &role)
{
    if (platform::files::fileExists(file))
        return true;
    dialogs.messageBox(u"提示"_s, role + u"[ "_s + file + u" ]不存在."_s, Dialogs::Icon::StopSign);
    return false;
}

bool filled(Dialogs &dialogs, const QString &field, const QString &message)
{
    if (!field.isEmpty())
        return true;
    dialogs.messageBox(u"提示"_s, message, Dialogs::Icon::StopSign);
    return false;
}

// Values only the manager's own data sources carry, equal as odbc.ini compares.
bool madeByManager(platform::Registry &registry, const QString &name)
{
    const QString key = platform::dataSourceKey(name);
    const auto holds = [&](const QString &value, const QString &text) {
        const std::optional<QString> found = registry.getString(key, value);
        return found && platform::sameIniName(*found, text);
    };
    return holds(u"fdbname"_s, name) || (holds(u"Dbname"_s, name) && holds(u"NetworkLibraryName"_s, u"Winsock"_s));
}

} // namespace

bool mayReplaceDataSource(platform::Registry &registry, Dialogs &dialogs, const Profile &profile)
{
    // An empty name is refused by the data source's own checks later.
    if (!savesDataSource(profile.serverType) || profile.database.isEmpty()
        || !registry.listSubkeys(platform::dataSourceKey(profile.database))
        || madeByManager(registry, profile.database))
        return true;
    return dialogs.messageBox(u"提示"_s,
                              u"数据源 "_s + profile.database
                                  + u" 是其他程序的数据源, 不是本程序创建的. 是否仍要保存到它?"_s,
                              Dialogs::Icon::Question, Dialogs::Buttons::YesNo)
        == 1;
}

bool savesDataSource(const QString &serverType)
{
    return serverType == u"FireBird" || serverType == u"SybaseASE12.5";
}

namespace {

bool isFirebird(const Profile &profile)
{
    return profile.serverType == u"FireBird";
}

// The driver library, then the client (Firebird) or setup (Sybase) library.
std::pair<QString, QString> libraries(const QString &folder, const Profile &profile)
{
    const bool firebird = isFirebird(profile);
    return {platform::platformFile(folder, firebird ? u"OdbcFb.dll"_s : u"SYODASE.dll"_s),
            platform::platformFile(folder, firebird ? u"fbclient.dll"_s : u"SYODASES.dll"_s)};
}

} // namespace

platform::RegistryBatch profileDataSourceWrites(const QString &folder, const Profile &profile)
{
    const auto [driver, second] = libraries(folder, profile);
    return isFirebird(profile) ? firebirdWrites(driver, second, profile) : sybaseWrites(driver, second, profile);
}

bool dataSourceReady(Dialogs &dialogs, const QString &folder, const Profile &profile)
{
    const auto [driver, second] = libraries(folder, profile);
    return filled(dialogs, profile.database, u"数据库名称未输入, 请输入后保存."_s)
        && filled(dialogs, profile.server, u"主机名称未输入, 请输入后保存."_s)
        && platform::acceptDataSourceName(dialogs, profile.database)
        && present(dialogs, driver, u"数据库引擎文件"_s) && present(dialogs, second, u"数据库连接文件"_s);
}

void registerProfileDataSource(platform::Registry &registry, Dialogs &dialogs, const QString &folder,
                               const Profile &profile)
{
    if (!dataSourceReady(dialogs, folder, profile))
        return;
    platform::commitReported(registry, dialogs, profileDataSourceWrites(folder, profile),
                             u"数据源 "_s + profile.database + u" 创建失败: "_s);
}

} // namespace tethra
