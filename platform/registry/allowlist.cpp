/*
 * Decides whether root may write a batch of registry changes, by comparing it with the tools'
 * registration tables. One Checker takes the operations in turn: it sorts the key into an area,
 * checks the key's name, and matches a value against the registrations that the driver entry or
 * driver library selects, with Fit judging what the value holds. The values a data source ends up
 * with go through the same Served and Fit in checkKeptValues. Nothing is written here; the answer
 * is a Status, and the first refusal ends the check.
 */
#include "platform/registry/allowlist.h"

#include "platform/registry/odbc_keys.h"
#include "platform/registry/program_files.h"
#include "platform/registry/system_settings.h"
#include "platform/registry/tool_registrations.h"
#include "platform/registry/trust.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

using Role = ToolValue::Role;
using Place = ToolValue::Place;
using Operation = RegistryBatch::Operation;

// The manager's profiles: what it stores of each, all plain text.
constexpr QLatin1StringView profileNames[] = {"Server_Type"_L1, "DB_User"_L1, "DB_PWD"_L1, "DB_Server"_L1, "DB_Name"_L1};

// Equal as the driver manager compares names: ASCII letters in either case.
template<typename B>
bool same(QStringView a, B b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = QChar(b[i]).unicode();
        // Setting bit 0x20 folds K (0x4B) onto k (0x6B), but it also folds [ (0x5B) onto { (0x7B),
        // so the folded character must lie between a and z. Characters from 0x80 up match only
        // themselves.
        const char16_t lower = x | 0x20;
        if (x != y && (x >= 0x80 || y >= 0x80 || lower != (y | 0x20) || lower < u'a' || lower > u'z'))
            return false;
    }
    return true;
}

// A key as the driver manager tells keys apart, for the lookups below.
QString folded(QStringView key)
{
    return iniNameKey(key.endsWith(u'\\') ? key.chopped(1) : key);
}

// The part of the key below prefix, or nothing when it is not below it.
std::optional<QStringList> below(QStringView key, const QString &prefix)
{
    // The separator is part of the comparison, so A\BC is not taken to be below A\B.
    const QString root = prefix.endsWith(u'\\') ? prefix : prefix + u'\\';
    // A key equal to the root is not below it, so a returned list holds at least one name and
    // callers may use front().
    if (key.size() <= root.size() || !same(key.first(root.size()), root))
        return std::nullopt;
    return key.sliced(root.size()).toString().split(u'\\');
}

enum class Area { DataSource, DataSourceList, Driver, DriverList, Profile };

struct Where
{
    Area area;
    QStringList below; // the names below the area's key
};

std::optional<Where> where(const QString &key)
{
    QStringView k(key);
    if (k.endsWith(u'\\'))
        k.chop(1);
    // The list of data sources is itself a key beside the data sources, so the first name tells
    // the two areas apart; drivers work the same way.
    if (auto names = below(k, dataSourceKey(QString())))
        return Where{same(names->front(), "ODBC Data Sources"_L1) ? Area::DataSourceList : Area::DataSource, *names};
    if (auto names = below(k, driverKey(QString())))
        return Where{same(names->front(), "ODBC Drivers"_L1) ? Area::DriverList : Area::Driver, *names};
    if (auto names = below(k, toolsKey() + u"\\TETHRA"_s))
        return Where{Area::Profile, *names};
    return std::nullopt;
}

bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// A library or program root may load or start: one that is missing is fine
// when only root could put it there.
Status checkLibrary(const QString &path)
{
    const Status s = checkRootOnly(path, {Trust::Target::File, false, false, true, true});
    if (s)
        return s;
    return Status::failure(u"文件 \"%1\" 不能由管理员加载或启动: %2"_s.arg(path, s.reason()));
}

Status notWritten(const QString &key, const QString &name)
{
    return Status::failure(u"注册表键 \"%1\" 的值 \"%2\" 不是本工具写的值, 以管理员身份不写入它"_s.arg(key, name));
}

Status notToolLibrary(const QString &path)
{
    return Status::failure(u"文件 \"%1\" 不是本工具注册的驱动程序库, 以管理员身份不写入它"_s.arg(path));
}

Status wrongValue(const QString &name, const QString &text)
{
    return Status::failure(u"值 \"%1\" 不能是 \"%2\""_s.arg(name, text));
}

// Root's own settings, read once per batch and only when asked.
class AccessDriver
{
public:
    const QString &path() const
    {
        if (!m_path)
            m_path = systemSettingsOnlyRootCanChange(u"stowa"_s)
                         .value(accessDriverPathKey.toString(), accessDriverPathDefault.toString())
                         .toString();
        return *m_path;
    }

private:
    mutable std::optional<QString> m_path;
};

// Whether the library is the one the registration names for its role.
bool namesLibrary(const ToolRegistration &r, Role role, const QString &path, const AccessDriver &access)
{
    const QLatin1StringView windows = role == Role::Driver ? r.driver : role == Role::Setup ? r.setup : r.client;
    // A registration that names no library for the role fits only as the Access driver: it must
    // have no entry either, and the whole path must equal root's setting. The others are compared
    // by file name alone, and the folder is left to checkLibrary.
    if (windows.isEmpty())
        return role == Role::Driver && r.entry.isEmpty() && path == access.path();
    return same(QFileInfo(path).fileName(), platformFileName(windows));
}

// The engine's path, quoted when it holds a blank, then the switches.
std::optional<QString> engineOf(const ToolRegistration &r, const QString &commandLine)
{
    if (r.engine.isEmpty() || !commandLine.endsWith(r.switches))
        return std::nullopt;
    // What is left must be one program. If the switches are " -a", the line "/opt/my db/engine" -a
    // gives /opt/my db/engine, while the same line without quotes is refused for its blank. The
    // switches must carry their own leading blank, as one left behind on the program would be
    // refused too.
    QString program = commandLine.chopped(r.switches.size());
    if (program.size() > 1 && program.startsWith(u'"') && program.endsWith(u'"'))
        program = program.sliced(1, program.size() - 2);
    else if (program.contains(u' ') || program.contains(u'"'))
        return std::nullopt;
    if (!same(QFileInfo(program).fileName(), platformFileName(r.engine)))
        return std::nullopt;
    return program;
}

Status checkDatabaseFile(const QString &path)
{
    if (const Status s = checkPlainFile(path); !s)
        return Status::failure(u"数据库文件 \"%1\" 必须是已经存在的普通文件: %2"_s.arg(path, s.reason()));
    return {};
}

// What a value must hold to be what the registration writes; files are looked
// at once per batch, however many values name them.
class Fit
{
public:
    explicit Fit(const AccessDriver &access)
        : m_access(access)
    {
    }

    Status check(const ToolRegistration &r, const ToolValue &v, const RegistryValue &value) const
    {
        const bool number = value.type == RegistryValue::Type::Number;
        const QString text = number ? QString::number(value.number) : value.text;
        // The type has to agree with the table first: the text 5 is refused where a number is
        // expected, and a number where text is.
        if (number != (v.role == Role::Number))
            return wrongValue(v.name.isEmpty() ? r.entry : QString(v.name), text);
        // In the list the value's name is the data source's own, so only the text can be compared,
        // and it must be the registration's driver entry.
        if (v.place == Place::DataSourceList) // "name=driver entry"
            return same(text, r.entry) ? Status() : wrongValue(r.entry, text);
        switch (v.role) {
        case Role::Fixed:
        case Role::Number:
            return text == v.text ? Status() : wrongValue(v.name.isEmpty() ? r.entry : QString(v.name), text);
        case Role::Name:
        case Role::DbType:
        case Role::Server: return {};
        case Role::DatabaseFile: return file(u'D', text, checkDatabaseFile);
        case Role::FirebirdDatabase:
            if (text.startsWith(u'/'))
                return file(u'D', text, checkDatabaseFile);
            // With a server before the colon the text is admitted without looking for a local
            // file: srv:sales passes, while :sales names no server and is refused.
            if (text.indexOf(u':') > 0)
                return {};
            return Status::failure(u"Dbname 的值 \"%1\" 既不是数据库文件的绝对路径, 也不是 服务器:数据库"_s.arg(text));
        case Role::Driver:
        case Role::Setup:
        case Role::Client:
            if (!namesLibrary(r, v.role, text, m_access))
                return notToolLibrary(text);
            return file(u'L', text, checkLibrary);
        case Role::Start:
            if (const std::optional<QString> program = engineOf(r, text))
                return file(u'L', *program, checkLibrary);
            return Status::failure(u"Start 的值 \"%1\" 不是数据库引擎加上本工具使用的参数"_s.arg(text));
        }
        return wrongValue(QString(v.name), text);
    }

private:
    Status file(QChar kind, const QString &path, Status (*checkFile)(const QString &)) const
    {
        // The kind is part of the cache key because the same path can be asked about as a database
        // and as a library, under different rules. Failures are kept like successes.
        const QString id = kind + path;
        auto known = m_files.constFind(id);
        if (known == m_files.cend())
            known = m_files.insert(id, checkFile(path));
        return *known;
    }

    const AccessDriver &m_access;
    mutable QHash<QString, Status> m_files;
};

// The registrations whose data source names this driver, or whose entry this is.
std::vector<const ToolRegistration *> servedBy(const QString &driver, const AccessDriver &access)
{
    std::vector<const ToolRegistration *> out;
    for (const ToolRegistration *r : toolRegistrations())
        if (namesLibrary(*r, Role::Driver, driver, access))
            out.push_back(r);
    return out;
}

// servedBy once for each driver: the data sources of a batch mostly name one.
class Served
{
public:
    explicit Served(const AccessDriver &access)
        : m_access(access)
    {
    }
    // The reference holds only until the next call of by, which may insert and move the lists.
    const std::vector<const ToolRegistration *> &by(const QString &driver)
    {
        auto it = m_byDriver.find(driver);
        if (it == m_byDriver.end())
            it = m_byDriver.insert(driver, servedBy(driver, m_access));
        return *it;
    }

private:
    const AccessDriver &m_access;
    QHash<QString, std::vector<const ToolRegistration *>> m_byDriver;
};

std::vector<const ToolRegistration *> withEntry(const QString &entry)
{
    std::vector<const ToolRegistration *> out;
    // An empty entry in the table matches nothing, not even an empty name.
    for (const ToolRegistration *r : toolRegistrations())
        if (!r->entry.isEmpty() && same(entry, r->entry))
            out.push_back(r);
    return out;
}

// The first of the registrations' values in place with name; a list's value
// (name empty in the table) matches any name.
const ToolValue *valueOf(const ToolRegistration &r, Place place, const QString &name)
{
    for (const std::span<const ToolValue> part : r.parts)
        for (const ToolValue &v : part)
            if (v.place == place && (v.name.isEmpty() || same(name, v.name)))
                return &v;
    return nullptr;
}

// Admitted when one of the registrations writes it so: else the first
// registration's reason, or none writes the name at all.
Status admit(const std::vector<const ToolRegistration *> &candidates, Place place, const Operation &op,
             const Fit &fit)
{
    std::optional<Status> first;
    for (const ToolRegistration *r : candidates) {
        const ToolValue *v = valueOf(*r, place, op.name);
        if (!v)
            continue;
        // A deletion holds no value to judge, so it is enough that the registration knows the
        // name.
        if (op.kind == Operation::Kind::DeleteValue)
            return {};
        Status s = fit.check(*r, *v, op.value);
        if (s)
            return s;
        if (!first)
            first = s;
    }
    // With no candidates, or none that knows the name, first is still empty and the name itself is
    // reported.
    return first ? *first : notWritten(op.key, op.name);
}

// Holds what the operations of one batch share: the driver named for each data source, and the
// cached lookups and file checks. Its parts refer to m_access inside the same object, so a copy
// would still point at the original's.
class Checker
{
public:
    explicit Checker(const RegistryBatch &batch)
        : m_fit(m_access)
    {
        // A data source's names follow the driver it names in the same batch.
        for (const Operation &op : batch.operations())
            if (op.kind == Operation::Kind::SetValue && same(op.name, "Driver"_L1))
                m_drivers.insert(folded(op.key), op.value.text);
    }

    Status check(const Operation &op) const
    {
        // Control characters reach the system log and every reader's screen.
        if (hasControl(op.key) || hasControl(op.name))
            return Status::failure(u"注册表键 \"%1\" 或值的名称含有控制字符"_s.arg(printable(op.key)));
        const auto w = where(op.key);
        // A doubled backslash leaves an empty name in the list, and such a key is refused. After
        // this test below holds at least one name and no empty ones.
        if (!w || w->below.contains(QString()))
            return Status::failure(u"注册表键 \"%1\" 不是本工具可以修改的键"_s.arg(op.key));
        const bool deletion = op.kind == Operation::Kind::DeleteKey;
        // Values may be set or deleted only directly in an area's key, while a key deletion may go
        // deeper and is left to checkKeyName.
        if (!deletion && w->below.size() > 1)
            return Status::failure(u"注册表键 \"%1\" 太深: 这里只有一层键"_s.arg(op.key));
        if (Status s = checkKeyName(*w, op.key, deletion); !s || deletion)
            return s;
        switch (w->area) {
        case Area::Profile:
            // A profile value is admitted by its name alone, whatever it holds.
            for (const QLatin1StringView name : profileNames)
                if (same(op.name, name))
                    return {};
            return notWritten(op.key, op.name);
        case Area::Driver: return admit(withEntry(w->below.front()), Place::DriverEntry, op, m_fit);
        case Area::DriverList: return admit(withEntry(op.name), Place::DriverList, op, m_fit);
        case Area::DataSourceList:
            // "name=driver": the value's name is a data source's.
            if (Status s = checkDataSourceName(op.name); !s)
                return s;
            // A deletion brings no driver entry to pick registrations by, so all of them are
            // candidates. For a set value name=driver, the driver part selects them.
            return admit(op.kind == Operation::Kind::DeleteValue ? all() : withEntry(op.value.text),
                         Place::DataSourceList, op, m_fit);
        case Area::DataSource: break;
        }
        // Setting or deleting a data source's value needs a Driver value for the same key in this
        // batch, because that driver selects the names allowed. Without one the operation is
        // refused, even if the data source already has a driver.
        const auto driver = m_drivers.constFind(folded(op.key));
        if (driver == m_drivers.cend())
            return notWritten(op.key, op.name);
        const auto &candidates = m_served.by(*driver);
        if (candidates.empty())
            return notToolLibrary(*driver);
        return admit(candidates, Place::DataSource, op, m_fit);
    }

private:
    static QString printable(QString text)
    {
        for (QChar &c : text)
            if (c.category() == QChar::Other_Control)
                c = u'?';
        return text;
    }

    static std::vector<const ToolRegistration *> all()
    {
        const auto r = toolRegistrations();
        return {r.begin(), r.end()};
    }

    // At most the first name below the area is examined, except for profiles, where a second name
    // means that the connection's name contained a backslash.
    static Status checkKeyName(const Where &w, const QString &key, bool deletion)
    {
        const QString &first = w.below.front();
        switch (w.area) {
        case Area::Profile:
            return w.below.size() > 1 ? Status::failure(u"数据库连接名称不能包含 \\ 字符."_s) : Status();
        case Area::Driver:
            if (withEntry(first).empty())
                return Status::failure(u"驱动程序项 \"%1\" 不是本工具写的驱动程序项, 以管理员身份不修改它"_s.arg(first));
            return {};
        case Area::DataSource: return checkDataSourceName(first);
        case Area::DataSourceList: return deletion ? checkDataSourceName(first) : Status();
        // Deleting the list of drivers as a whole is refused; its values pass here and are matched
        // by name in check.
        case Area::DriverList:
            return deletion ? Status::failure(u"注册表键 \"%1\" 不是本工具可以修改的键"_s.arg(key)) : Status();
        }
        return {};
    }

    AccessDriver m_access;
    mutable Served m_served{m_access};
    Fit m_fit;
    QHash<QString, QString> m_drivers; // folded data-source key -> driver
};

} // namespace

Status checkRootBatch(const RegistryBatch &batch)
{
    // Counted first, since building a Checker already walks the whole batch.
    if (qsizetype(batch.operations().size()) > maxBatchOperations)
        return Status::failure(u"一批修改有 %1 项, 超过 %2 项, 不是本工具的一批修改"_s.arg(
            QString::number(batch.operations().size()), QString::number(maxBatchOperations)));
    const Checker checker(batch);
    for (const Operation &op : batch.operations())
        if (Status s = checker.check(op); !s)
            return s;
    return {};
}

Status checkKeptValues(const std::vector<DataSourceAfter> &sources)
{
    // Every name root may ever write into a data source, once.
    static const QStringList names = [] {
        // Built on the first call and kept for the life of the process; names that differ only in
        // case are listed once.
        QStringList all;
        for (const ToolRegistration *r : toolRegistrations())
            for (const std::span<const ToolValue> part : r->parts)
                for (const ToolValue &v : part)
                    if (v.place == Place::DataSource && !all.contains(QString(v.name), Qt::CaseInsensitive))
                        all.append(v.name);
        return all;
    }();
    const AccessDriver access;
    const Fit fit(access);
    Served served(access);
    for (const DataSourceAfter &source : sources) {
        const auto &candidates = served.by(source.driver);
        for (const QString &name : names) {
            // Names the source does not hold are skipped, so a source with none of them passes
            // whatever its driver is.
            const std::optional<QString> text = source.read(name);
            if (!text)
                continue;
            const auto kept = std::find_if(candidates.begin(), candidates.end(), [&](const ToolRegistration *c) {
                const ToolValue *own = valueOf(*c, Place::DataSource, name);
                if (!own)
                    return false;
                // The files hold text; a number of the table reads back in decimal.
                const RegistryValue value = own->role == Role::Number
                    ? RegistryValue{RegistryValue::Type::Number, {}, text->toUInt()}
                    : RegistryValue{RegistryValue::Type::String, *text, 0};
                return fit.check(*c, *own, value).ok();
            });
            if (kept == candidates.end() && source.driver.isEmpty())
                return Status::failure(u"数据源 \"%1\" 有值 \"%2\" 而没有 Driver: 驱动程序管理器会用 [Default] 的驱动程序, 以管理员身份不写入"_s.arg(
                    source.key, name));
            if (kept == candidates.end())
                return Status::failure(u"数据源 \"%1\" 已有的值 \"%2\" 不是驱动程序 \"%3\" 的值, 以管理员身份不写入: 请先删除这个数据源"_s.arg(
                    source.key, name, source.driver));
        }
    }
    return {};
}

} // namespace platform
