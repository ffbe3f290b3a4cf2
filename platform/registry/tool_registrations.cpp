/*
 * Describes ODBC registrations as constant tables and turns a chosen one into registry writes. A
 * ToolRegistration joins the driver entry and file names with up to three table parts, which
 * values() strings together. toolWrites walks those rows in order: a row's place picks the key,
 * its role picks the data from the row or from ToolInputs, and the write is queued in a batch that
 * the caller must commit. toolRegistrations() exposes the same objects for inspection, so an edit
 * to a table changes both what is written and what is listed.
 */
#include "platform/registry/tool_registrations.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/program_files.h"

using namespace Qt::StringLiterals;

namespace platform {
namespace {

using P = ToolValue::Place;
using R = ToolValue::Role;

// A row under the data source's own key. The text counts only for Fixed and Number; for other
// roles toolWrites ignores it. A Fixed row without text still writes an empty string.
constexpr ToolValue source(QLatin1StringView name, R role, QLatin1StringView text = {})
{
    return {P::DataSource, name, role, text};
}

constexpr ToolValue entry(QLatin1StringView name, R role, QLatin1StringView text = {})
{
    return {P::DriverEntry, name, role, text};
}

// In the two list rows toolWrites ignores name and role, because the value's name is the data
// source or the driver entry. This one stores the driver entry's name under the data source's
// name.
constexpr ToolValue listed{P::DataSourceList, {}, R::Fixed};
constexpr ToolValue installed{P::DriverList, {}, R::Fixed, "installed"_L1};

// Shared by three registrations, so a change here reaches all of them. Setup has the Driver role,
// which writes the same library twice and lets their setup field stay empty.
constexpr ToolValue sqlAnywhereValues[] = {
    source("DatabaseFile"_L1, R::DatabaseFile), source("dbTYPE"_L1, R::DbType),
    source("Driver"_L1, R::Driver),             source("DatabaseName"_L1, R::Name),
    source("AutoStop"_L1, R::Fixed, "Yes"_L1),  source("Integrated"_L1, R::Fixed, "No"_L1),
    source("Start"_L1, R::Start),               entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Driver),               installed,
};

// No row here goes to the driver entry or to either list, which is why this registration can have
// an empty entry name. Adding such a row would need a name there first.
constexpr ToolValue accessValues[] = {
    source("DatabaseFile"_L1, R::DatabaseFile),       source("dbTYPE"_L1, R::DbType),
    source("DBQ"_L1, R::DatabaseFile),                source("DatabaseName"_L1, R::Name),
    source("Driver"_L1, R::Driver),                   source("DriverId"_L1, R::Number, "25"_L1),
    source("FIL"_L1, R::Fixed, "MS Access;"_L1),      source("SafeTransactions"_L1, R::Number, "0"_L1),
    source("UID"_L1, R::Fixed),
    // The MDB driver opens the file named here; Jet read DBQ.
    source("Database"_L1, R::DatabaseFile),
};

// The loader's and the manager's Firebird data sources: a head of their own,
// the same options, then a tail of their own.
constexpr ToolValue firebirdHead[] = {
    source("Client"_L1, R::Client),           source("Driver"_L1, R::Driver), source("Dbname"_L1, R::FirebirdDatabase),
    source("fdbname"_L1, R::Name),           source("dbType"_L1, R::Fixed, "FDB"_L1),
    source("DatabaseName"_L1, R::Name),
};
// The first four rows of firebirdHead; dbType and DatabaseName are not written for this
// registration.
constexpr ToolValue firebirdProfileHead[] = {
    source("Client"_L1, R::Client), source("Driver"_L1, R::Driver), source("Dbname"_L1, R::FirebirdDatabase),
    source("fdbname"_L1, R::Name),
};
// Used by both Firebird registrations, between head and tail; an edit here changes both.
constexpr ToolValue firebirdOptions[] = {
    source("SafeThread"_L1, R::Fixed, "Y"_L1),           source("UseSchemaIdentifier"_L1, R::Fixed, "0"_L1),
    source("AutoQuotedIdentifier"_L1, R::Fixed, "N"_L1), source("SensitiveIdentifier"_L1, R::Fixed, "N"_L1),
    source("QuotedIdentifier"_L1, R::Fixed, "Y"_L1),     source("Dialect"_L1, R::Fixed, "3"_L1),
    source("LockTimeoutWaitTransactions"_L1, R::Fixed),  source("NoWait"_L1, R::Fixed, "N"_L1),
    source("ReadOnly"_L1, R::Fixed, "N"_L1),
};
// Has no "listed" row, so this registration does not add the data source to the "ODBC Data
// Sources" list.
constexpr ToolValue firebirdTail[] = {
    source("JdbcDriver"_L1, R::Fixed),
    source("CharacterSet"_L1, R::Fixed),
    source("Role"_L1, R::Fixed),
    source("Description"_L1, R::Fixed),
    installed,
    entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Driver),
    entry("APILevel"_L1, R::Fixed, "1"_L1),
    entry("ConnectFunctions"_L1, R::Fixed, "YYY"_L1),
    entry("DriverODBCVer"_L1, R::Fixed, "03.51"_L1),
    entry("FileExtns"_L1, R::Fixed, "*.fdb,*.gdb"_L1),
    entry("FileUsage"_L1, R::Fixed, "0"_L1),
    entry("SQLLevel"_L1, R::Fixed, "1"_L1),
};
// Differs from firebirdTail in more than order: JdbcDriver gets a text instead of an empty string,
// and the "listed" and UsageCount rows are added.
constexpr ToolValue firebirdProfileTail[] = {
    source("JdbcDriver"_L1, R::Fixed, "IscDbc"_L1),
    source("CharacterSet"_L1, R::Fixed),
    source("Role"_L1, R::Fixed),
    source("Description"_L1, R::Fixed),
    listed,
    entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Driver),
    entry("UsageCount"_L1, R::Number, "1"_L1),
    entry("FileExtns"_L1, R::Fixed, "*.fdb,*.gdb"_L1),
    entry("APILevel"_L1, R::Fixed, "1"_L1),
    entry("ConnectFunctions"_L1, R::Fixed, "YYY"_L1),
    entry("FileUsage"_L1, R::Fixed, "0"_L1),
    entry("DriverODBCVer"_L1, R::Fixed, "03.51"_L1),
    entry("SQLLevel"_L1, R::Fixed, "1"_L1),
    installed,
};

// Setup has its own role here, so the caller must fill in.setup as well as in.driver; an empty one
// would be written as an empty string.
constexpr ToolValue mysqlValues[] = {
    source("Port"_L1, R::Fixed, "3306"_L1),
    source("Driver"_L1, R::Driver),
    source("Database"_L1, R::Name),
    source("DatabaseName"_L1, R::Name),
    // The server always runs on this computer; with this name the driver
    // takes the server's standard local socket.
    source("Server"_L1, R::Fixed, "localhost"_L1),
    entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Setup),
    installed,
};

constexpr ToolValue db2Values[] = {
    source("Driver"_L1, R::Driver),
    source("dbTYPE"_L1, R::Fixed, "DB2"_L1),
    source("DatabaseName"_L1, R::Name),
    entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Setup),
    entry("CPTimeout"_L1, R::Fixed, "60"_L1),
    // Set, not counted up: every load leaves 1.
    entry("UsageCount"_L1, R::Number, "1"_L1),
};

constexpr ToolValue sybaseProfileValues[] = {
    source("Driver"_L1, R::Driver),
    source("Dbname"_L1, R::Name),
    source("Database"_L1, R::Name),
    source("NetworkAddress"_L1, R::Server),
    source("NetworkLibraryName"_L1, R::Fixed, "Winsock"_L1),
    source("Description"_L1, R::Fixed),
    source("Databases"_L1, R::Fixed),
    source("LogonID"_L1, R::Fixed),
    source("Charset"_L1, R::Fixed),
    source("WorkStationID"_L1, R::Fixed),
    source("Language"_L1, R::Fixed),
    source("ApplicationName"_L1, R::Fixed),
    source("InitializationString"_L1, R::Fixed),
    source("XAOpenStringParameters"_L1, R::Fixed),
    source("FailoverNetworkAddress"_L1, R::Fixed),
    source("TrustedRootsFileName"_L1, R::Fixed),
    source("SybaseLDAPURL"_L1, R::Fixed),
    source("SybaseServerName"_L1, R::Fixed),
    source("InterfacesFile"_L1, R::Fixed),
    source("InterfacesFileServerName"_L1, R::Fixed),
    source("ApplicationUsingThreads"_L1, R::Fixed, "1"_L1),
    source("PasswordEncryption"_L1, R::Fixed, "0"_L1),
    source("CursorCacheSize"_L1, R::Fixed, "1"_L1),
    source("PacketSize"_L1, R::Fixed, "0"_L1),
    source("RaiserrorPositionBehavior"_L1, R::Fixed, "0"_L1),
    source("SelectMethod"_L1, R::Fixed, "1"_L1),
    source("ArraySize"_L1, R::Fixed, "50"_L1),
    source("OptimizePrepare"_L1, R::Fixed, "2"_L1),
    source("EnableQuotedIdentifiers"_L1, R::Fixed, "0"_L1),
    source("EnableDescribeParam"_L1, R::Fixed, "0"_L1),
    source("DefaultLongDataBuffLen"_L1, R::Fixed, "1024"_L1),
    source("DistributedTransactionModel"_L1, R::Fixed, "0"_L1),
    source("TightlyCoupledTransactions"_L1, R::Fixed, "1"_L1),
    source("UseSSL"_L1, R::Fixed, "0"_L1),
    source("UseSybaseLDAP"_L1, R::Fixed, "0"_L1),
    source("UseLDAPHAServer"_L1, R::Fixed, "0"_L1),
    source("TruncateTimeTypeFractions"_L1, R::Fixed, "0"_L1),
    installed,
    listed,
    entry("Driver"_L1, R::Driver),
    entry("Setup"_L1, R::Setup),
    entry("AltDefaults"_L1, R::Fixed, "1"_L1),
    entry("APILevel"_L1, R::Fixed, "1"_L1),
    entry("ConnectFunctions"_L1, R::Fixed, "YYY"_L1),
    entry("CPTimeout"_L1, R::Fixed, "60"_L1),
    entry("DriverODBCVer"_L1, R::Fixed, "04.10"_L1),
    entry("FileUsage"_L1, R::Fixed, "0"_L1),
    entry("SQLLevel"_L1, R::Fixed, "0"_L1),
};

} // namespace

namespace registrations {
const ToolRegistration sqlAnywhere9{"Adaptive Server Anywhere"_L1, "dbodbc9.dll"_L1, {}, {}, "rteng9.exe"_L1, " -qi"_L1,
                                    {sqlAnywhereValues}};
const ToolRegistration sqlAnywhere8{"Adaptive Server Anywhere"_L1, "dbodbc8.dll"_L1, {}, {}, "dbeng8.exe"_L1, " -q"_L1,
                                    {sqlAnywhereValues}};
// Uses the same library, engine and table as sqlAnywhere8 but another entry name, so the two keep
// separate driver entries. The switch differs in case.
const ToolRegistration sqlAnywhere8Window{"Adaptive Server Anywhere 8.0"_L1, "dbodbc8.dll"_L1, {}, {}, "dbeng8.exe"_L1,
                                          " -Q"_L1, {sqlAnywhereValues}};
const ToolRegistration access{{}, {}, {}, {}, {}, {}, {accessValues}};
const ToolRegistration firebird{"Firebird/InterBase(r) driver"_L1, "OdbcFb.dll"_L1, {}, "fbclient.dll"_L1, {}, {},
                                {firebirdHead, firebirdOptions, firebirdTail}};
const ToolRegistration mysql{"MySQL ODBC 5.1 Driver"_L1, "myodbc5.dll"_L1, "myodbc5S.dll"_L1, {}, {}, {}, {mysqlValues}};
const ToolRegistration db2{"IBM DB2 ODBC DRIVER"_L1, "DB2CLI.dll"_L1, "DB2ODBC.dll"_L1, {}, {}, {}, {db2Values}};
// Has the same entry name as firebird, so both write to one driver entry, and for values that both
// tables set the later commit decides.
const ToolRegistration firebirdProfile{"Firebird/InterBase(r) driver"_L1, "OdbcFb.dll"_L1, {}, "fbclient.dll"_L1, {}, {},
                                       {firebirdProfileHead, firebirdOptions, firebirdProfileTail}};
const ToolRegistration sybaseProfile{"Sybase ASE ODBC Driver"_L1, "SYODASE.dll"_L1, "SYODASES.dll"_L1, {}, {}, {},
                                     {sybaseProfileValues}};
} // namespace registrations

// Parts that a registration leaves out are empty spans and add nothing. For firebird the result is
// 6 + 9 + 13 = 28 rows.
std::vector<ToolValue> ToolRegistration::values() const
{
    std::vector<ToolValue> all;
    for (const std::span<const ToolValue> part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::span<const ToolRegistration *const> toolRegistrations()
{
    using namespace registrations;
    // Static, so the returned span stays valid after the call. A new registration must be added
    // here by hand, or callers that go through this list will not see it.
    static const ToolRegistration *const all[] = {&sqlAnywhere9, &sqlAnywhere8, &sqlAnywhere8Window, &access, &firebird,
                                                  &mysql,        &db2,          &firebirdProfile,    &sybaseProfile};
    return all;
}

// Takes the inputs as they are: an empty string is written as an empty value. Only a DbType row
// can be left out.
RegistryBatch toolWrites(const ToolRegistration &r, const ToolInputs &in)
{
    RegistryBatch batch;
    const QString sourceKey = dataSourceKey(in.name);
    const QString entryKey = driverKey(r.entry);
    for (const ToolValue &v : r.values()) {
        const QString name = v.name;
        // The list rows are complete here, and their "continue" goes on to the next row, past the
        // role switch. With firebirdProfile and the name "Shop", "listed" writes "Shop" =
        // "Firebird/InterBase(r) driver", and "installed" writes "Firebird/InterBase(r) driver" =
        // "installed".
        switch (v.place) {
        case P::DataSourceList: batch.setString(dataSourceKey(u"ODBC Data Sources"_s), in.name, r.entry); continue;
        case P::DriverList: batch.setString(driverKey(u"ODBC Drivers"_s), r.entry, v.text); continue;
        case P::DataSource:
        case P::DriverEntry: break;
        }
        // Only the two places that broke out of the switch get here, so anything but DataSource
        // means the driver entry.
        const QString &key = v.place == P::DataSource ? sourceKey : entryKey;
        switch (v.role) {
        case R::Fixed: batch.setString(key, name, v.text); break;
        // The table's decimal text becomes a number: "25" is stored as 25. Text that does not
        // parse would give 0 without an error.
        case R::Number: batch.setNumber(key, name, QString(v.text).toUInt()); break;
        case R::Name: batch.setString(key, name, in.name); break;
        case R::DbType:
            // Without a type code nothing is queued, so a value already in the registry is neither
            // changed nor removed. A code that is present but empty is written.
            if (in.dbType)
                batch.setString(key, name, *in.dbType);
            break;
        case R::DatabaseFile:
        // Both roles copy databaseFile unchanged, so a "server:database" form must be put together
        // by the caller.
        case R::FirebirdDatabase: batch.setString(key, name, in.databaseFile); break;
        case R::Server: batch.setString(key, name, in.server); break;
        case R::Driver: batch.setString(key, name, in.driver); break;
        case R::Setup: batch.setString(key, name, in.setup); break;
        case R::Client: batch.setString(key, name, in.client); break;
        // The only role that combines both sources: the engine's path comes from the inputs, the
        // switches from the registration.
        case R::Start: batch.setString(key, name, commandLine(in.engine, r.switches)); break;
        }
    }
    return batch;
}

} // namespace platform
