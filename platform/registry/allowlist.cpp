#include "platform/registry/allowlist.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/trust.h"

#include <QFileInfo>
#include <QHash>

#include <span>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// What a value holds, and so what it must be for root to write it.
enum class Kind {
    Text, // read as text by the driver
    Library, // a library root will load
    Engine, // the command line that starts the database engine
    DatabaseFile, // a file the driver opens, and would create if missing
    FirebirdDatabase, // a local database file, or "server:database"
    Empty, // names a file or a statement; the tools leave it empty
    Installed, // the driver list's mark
};

struct Name
{
    QLatin1StringView name;
    Kind kind;
};

// The values each routine of the loader and the manager writes, per driver.
constexpr Name sqlAnywhere[] = {
    {"DatabaseFile"_L1, Kind::DatabaseFile}, {"dbTYPE"_L1, Kind::Text},    {"Driver"_L1, Kind::Library},
    {"DatabaseName"_L1, Kind::Text},         {"AutoStop"_L1, Kind::Text},  {"Integrated"_L1, Kind::Text},
    {"Start"_L1, Kind::Engine},
};
constexpr Name db2[] = {{"Driver"_L1, Kind::Library}, {"dbTYPE"_L1, Kind::Text}, {"DatabaseName"_L1, Kind::Text}};
constexpr Name mysql[] = {
    {"Port"_L1, Kind::Text},         {"Driver"_L1, Kind::Library}, {"Database"_L1, Kind::Text},
    {"DatabaseName"_L1, Kind::Text}, {"Server"_L1, Kind::Text},
};
constexpr Name firebird[] = {
    {"Client"_L1, Kind::Library},
    {"Driver"_L1, Kind::Library},
    {"Dbname"_L1, Kind::FirebirdDatabase},
    {"fdbname"_L1, Kind::Text},
    {"dbType"_L1, Kind::Text},
    {"DatabaseName"_L1, Kind::Text},
    {"SafeThread"_L1, Kind::Text},
    {"UseSchemaIdentifier"_L1, Kind::Text},
    {"AutoQuotedIdentifier"_L1, Kind::Text},
    {"SensitiveIdentifier"_L1, Kind::Text},
    {"QuotedIdentifier"_L1, Kind::Text},
    {"Dialect"_L1, Kind::Text},
    {"LockTimeoutWaitTransactions"_L1, Kind::Text},
    {"NoWait"_L1, Kind::Text},
    {"ReadOnly"_L1, Kind::Text},
    {"JdbcDriver"_L1, Kind::Text},
    {"CharacterSet"_L1, Kind::Text},
    {"Role"_L1, Kind::Text},
    {"Description"_L1, Kind::Text},
};
constexpr Name sybase[] = {
    {"Driver"_L1, Kind::Library},
    {"Dbname"_L1, Kind::Text},
    {"Database"_L1, Kind::Text},
    {"NetworkAddress"_L1, Kind::Text},
    {"NetworkLibraryName"_L1, Kind::Text},
    {"Description"_L1, Kind::Text},
    {"Databases"_L1, Kind::Text},
    {"LogonID"_L1, Kind::Text},
    {"Charset"_L1, Kind::Text},
    {"WorkStationID"_L1, Kind::Text},
    {"Language"_L1, Kind::Text},
    {"ApplicationName"_L1, Kind::Text},
    {"InitializationString"_L1, Kind::Empty},
    {"XAOpenStringParameters"_L1, Kind::Empty},
    {"FailoverNetworkAddress"_L1, Kind::Text},
    {"TrustedRootsFileName"_L1, Kind::Empty},
    {"SybaseLDAPURL"_L1, Kind::Empty},
    {"SybaseServerName"_L1, Kind::Text},
    {"InterfacesFile"_L1, Kind::Empty},
    {"InterfacesFileServerName"_L1, Kind::Text},
    {"ApplicationUsingThreads"_L1, Kind::Text},
    {"PasswordEncryption"_L1, Kind::Text},
    {"CursorCacheSize"_L1, Kind::Text},
    {"PacketSize"_L1, Kind::Text},
    {"RaiserrorPositionBehavior"_L1, Kind::Text},
    {"SelectMethod"_L1, Kind::Text},
    {"ArraySize"_L1, Kind::Text},
    {"OptimizePrepare"_L1, Kind::Text},
    {"EnableQuotedIdentifiers"_L1, Kind::Text},
    {"EnableDescribeParam"_L1, Kind::Text},
    {"DefaultLongDataBuffLen"_L1, Kind::Text},
    {"DistributedTransactionModel"_L1, Kind::Text},
    {"TightlyCoupledTransactions"_L1, Kind::Text},
    {"UseSSL"_L1, Kind::Text},
    {"UseSybaseLDAP"_L1, Kind::Text},
    {"UseLDAPHAServer"_L1, Kind::Text},
    {"TruncateTimeTypeFractions"_L1, Kind::Text},
};
// The Access registration, whose driver is whatever library the settings name.
constexpr Name fileDatabase[] = {
    {"DatabaseFile"_L1, Kind::DatabaseFile}, {"dbTYPE"_L1, Kind::Text},  {"DBQ"_L1, Kind::DatabaseFile},
    {"DatabaseName"_L1, Kind::Text},         {"Driver"_L1, Kind::Library}, {"DriverId"_L1, Kind::Text},
    {"FIL"_L1, Kind::Text},                  {"SafeTransactions"_L1, Kind::Text}, {"UID"_L1, Kind::Text},
    {"Database"_L1, Kind::DatabaseFile},
};

struct Family
{
    QLatin1StringView driverFile; // the driver library's file name
    std::span<const Name> names;
};

constexpr Family families[] = {
    {"libdbodbc9.so"_L1, sqlAnywhere}, {"libdbodbc8.so"_L1, sqlAnywhere}, {"libDB2CLI.so"_L1, db2},
    {"libmyodbc5.so"_L1, mysql},       {"libOdbcFb.so"_L1, firebird},     {"libSYODASE.so"_L1, sybase},
};

constexpr Name driverEntry[] = {
    {"Driver"_L1, Kind::Library},       {"Setup"_L1, Kind::Library},        {"CPTimeout"_L1, Kind::Text},
    {"UsageCount"_L1, Kind::Text},      {"APILevel"_L1, Kind::Text},        {"ConnectFunctions"_L1, Kind::Text},
    {"DriverODBCVer"_L1, Kind::Text},   {"FileExtns"_L1, Kind::Text},       {"FileUsage"_L1, Kind::Text},
    {"SQLLevel"_L1, Kind::Text},        {"AltDefaults"_L1, Kind::Text},
};

constexpr Name profile[] = {
    {"Server_Type"_L1, Kind::Text}, {"DB_User"_L1, Kind::Text}, {"DB_PWD"_L1, Kind::Text},
    {"DB_Server"_L1, Kind::Text},   {"DB_Name"_L1, Kind::Text},
};

// The engines the loader starts, and the switches it starts them with.
constexpr QLatin1StringView engines[] = {"rteng9"_L1, "dbeng8"_L1};
constexpr QLatin1StringView engineSwitches[] = {" -qi"_L1, " -q"_L1, " -Q"_L1};

bool same(QStringView a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutTrailingSeparator(QString key)
{
    if (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

// The part of the key below prefix, or nothing when it is not below it.
std::optional<QStringList> below(const QString &key, const QString &prefix)
{
    const QString root = withoutTrailingSeparator(prefix) + u'\\';
    if (!key.startsWith(root, Qt::CaseInsensitive) || key.size() == root.size())
        return std::nullopt;
    return key.sliced(root.size()).split(u'\\');
}

enum class Area { DataSource, DataSourceList, Driver, DriverList, Profile };

struct Place
{
    Area area;
    QStringList below; // the names below the area's key
};

std::optional<Place> place(const QString &key)
{
    const QString k = withoutTrailingSeparator(key);
    if (auto names = below(k, dataSourceKey(QString())))
        return Place{same(names->front(), "ODBC Data Sources"_L1) ? Area::DataSourceList : Area::DataSource, *names};
    if (auto names = below(k, driverKey(QString())))
        return Place{same(names->front(), "ODBC Drivers"_L1) ? Area::DriverList : Area::Driver, *names};
    if (auto names = below(k, toolsKey() + u"\\TETHRA"_s))
        return Place{Area::Profile, *names};
    return std::nullopt;
}

Status checkLibrary(const QString &path)
{
    const Status s = checkRootOnly(path, {Trust::Target::File, false, false, true});
    if (s)
        return s;
    return Status::failure(u"文件 \"%1\" 不能由管理员加载或启动: %2"_s.arg(path, s.reason()));
}

// The engine's path, quoted when it holds a blank, then the switches.
Status checkEngine(const QString &commandLine)
{
    for (const QLatin1StringView switches : engineSwitches) {
        if (!commandLine.endsWith(switches))
            continue;
        QString program = commandLine.chopped(switches.size());
        if (program.size() > 1 && program.startsWith(u'"') && program.endsWith(u'"'))
            program = program.sliced(1, program.size() - 2);
        else if (program.contains(u' ') || program.contains(u'"'))
            break;
        const QString file = QFileInfo(program).fileName();
        if (std::none_of(std::begin(engines), std::end(engines), [&](auto e) { return same(file, e); }))
            break;
        return checkLibrary(program);
    }
    return Status::failure(u"Start 的值 \"%1\" 不是数据库引擎加上本工具使用的参数"_s.arg(commandLine));
}

Status checkDatabaseFile(const QString &path)
{
    if (const Status s = checkPlainFile(path); !s)
        return Status::failure(u"数据库文件 \"%1\" 必须是已经存在的普通文件: %2"_s.arg(path, s.reason()));
    return {};
}

Status checkValue(Kind kind, const QString &name, const QString &text)
{
    switch (kind) {
    case Kind::Text: return {};
    case Kind::Library: return checkLibrary(text);
    case Kind::Engine: return checkEngine(text);
    case Kind::DatabaseFile: return checkDatabaseFile(text);
    case Kind::FirebirdDatabase:
        if (text.startsWith(u'/'))
            return checkDatabaseFile(text);
        if (text.indexOf(u':') > 0)
            return {};
        return Status::failure(u"Dbname 的值 \"%1\" 既不是数据库文件的绝对路径, 也不是 服务器:数据库"_s.arg(text));
    case Kind::Empty:
        if (text.isEmpty())
            return {};
        break;
    case Kind::Installed:
        if (text == u"installed"_s)
            return {};
        break;
    }
    return Status::failure(u"值 \"%1\" 不能是 \"%2\""_s.arg(name, text));
}

const Name *find(std::span<const Name> names, const QString &name)
{
    for (const Name &n : names)
        if (same(name, n.name))
            return &n;
    return nullptr;
}

std::span<const Name> familyOf(const QString &driver)
{
    const QString file = QFileInfo(driver).fileName();
    for (const Family &f : families)
        if (same(file, f.driverFile))
            return f.names;
    return fileDatabase;
}

using Operation = RegistryBatch::Operation;

class Checker
{
public:
    explicit Checker(const RegistryBatch &batch)
    {
        // A data source's names follow the driver it names in the same batch.
        for (const Operation &op : batch.operations())
            if (op.kind == Operation::Kind::SetValue && same(op.name, "Driver"_L1))
                m_drivers.insert(withoutTrailingSeparator(op.key).toCaseFolded(), op.value.text);
    }

    Status check(const Operation &op) const
    {
        const auto p = place(op.key);
        if (!p || p->below.contains(QString()))
            return Status::failure(u"注册表键 \"%1\" 不是本工具可以修改的键"_s.arg(op.key));
        const bool deletion = op.kind == Operation::Kind::DeleteKey;
        if (!deletion && p->below.size() > 1)
            return Status::failure(u"注册表键 \"%1\" 太深: 这里只有一层键"_s.arg(op.key));
        if (Status s = checkKeyName(*p, op.key, deletion); !s || deletion)
            return s;
        const std::optional<Name> name = admitted(*p, op);
        if (!name)
            return Status::failure(u"注册表键 \"%1\" 的值 \"%2\" 不是本工具写的值, 以管理员身份不写入它"_s.arg(op.key, op.name));
        if (op.kind != Operation::Kind::SetValue)
            return {};
        if (name->kind == Kind::Text || name->kind == Kind::Empty || name->kind == Kind::Installed)
            return checkValue(name->kind, op.name, op.value.text);
        // A file is looked at once per batch, however many values name it.
        const QString file = QString::number(int(name->kind)) + u':' + op.value.text;
        auto known = m_files.constFind(file);
        if (known == m_files.cend())
            known = m_files.insert(file, checkValue(name->kind, op.name, op.value.text));
        return *known;
    }

private:
    static Status checkKeyName(const Place &p, const QString &key, bool deletion)
    {
        const QString &first = p.below.front();
        switch (p.area) {
        case Area::Profile:
            return p.below.size() > 1 ? Status::failure(u"数据库连接名称不能包含 \\ 字符."_s) : Status();
        case Area::Driver:
            if (same(first, "ODBC"_L1))
                return Status::failure(u"odbcinst.ini 的 [ODBC] 节是驱动程序管理器自己的设置, 助手程序不修改它"_s);
            return {};
        case Area::DataSource: return checkDataSourceName(first);
        case Area::DataSourceList: return deletion ? checkDataSourceName(first) : Status();
        case Area::DriverList:
            return deletion ? Status::failure(u"注册表键 \"%1\" 不是本工具可以修改的键"_s.arg(key)) : Status();
        }
        return {};
    }

    // The entry of the table that admits the value, or nothing.
    std::optional<Name> admitted(const Place &p, const Operation &op) const
    {
        switch (p.area) {
        case Area::Profile: return optional(find(profile, op.name));
        case Area::Driver: return optional(find(driverEntry, op.name));
        case Area::DriverList: return Name{"installed"_L1, Kind::Installed};
        case Area::DataSourceList:
            // "name=driver": the value's name is a data source's.
            if (checkDataSourceName(op.name))
                return Name{"ODBC Data Sources"_L1, Kind::Text};
            return std::nullopt;
        case Area::DataSource: break;
        }
        const auto driver = m_drivers.constFind(withoutTrailingSeparator(op.key).toCaseFolded());
        if (driver == m_drivers.cend())
            return std::nullopt;
        return optional(find(familyOf(*driver), op.name));
    }

    static std::optional<Name> optional(const Name *n) { return n ? std::optional<Name>(*n) : std::nullopt; }

    QHash<QString, QString> m_drivers; // folded data-source key -> driver
    mutable QHash<QString, Status> m_files; // kind and path -> its outcome
};

} // namespace

Status checkRootBatch(const RegistryBatch &batch)
{
    if (qsizetype(batch.operations().size()) > maxBatchOperations)
        return Status::failure(u"一批修改有 %1 项, 超过 %2 项, 不是本工具的一批修改"_s.arg(
            QString::number(batch.operations().size()), QString::number(maxBatchOperations)));
    const Checker checker(batch);
    for (const Operation &op : batch.operations())
        if (Status s = checker.check(op); !s)
            return s;
    return {};
}

} // namespace platform
