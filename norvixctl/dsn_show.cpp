// norvixctl dsn show: one data source as odbc.ini holds it, and what it
// leads to.
#include "norvixctl/commands.h"

#include "health/health_check.h"
#include "health/health_text.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "stowa/datasource_list.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

using Values = QList<std::pair<QString, QString>>;

// A password is shown only as set or not, never as its text.
bool isSecret(const QString &name)
{
    return platform::sameIniName(name, u"PWD"_s) || platform::sameIniName(name, u"Password"_s);
}

// Takes the first key that matches in file order. A key that is absent gives nothing, while
// "Database=" gives an empty string, so callers can tell the two apart.
std::optional<QString> valueOf(const Values &values, const QString &name)
{
    for (const auto &[key, value] : values)
        if (platform::sameIniName(key, name))
            return value;
    return std::nullopt;
}

// Prints values under label and gives them for JSON.
QJsonArray showValues(Report &report, const QString &label, const Values &values)
{
    QJsonArray out;
    for (const auto &[key, value] : values) {
        // A secret's JSON entry has "set" where the others have "value", so its text reaches
        // neither the printed lines nor the document.
        if (isSecret(key)) {
            report.print(label + key + (value.isEmpty() ? u" 未设置"_s : u" 已设置"_s));
            out.append(QJsonObject{{u"name"_s, key}, {u"set"_s, !value.isEmpty()}});
        } else {
            report.print(label + key + u'=' + value);
            out.append(QJsonObject{{u"name"_s, key}, {u"value"_s, value}});
        }
    }
    return out;
}

QString existence(bool exists)
{
    return exists ? u" (存在)"_s : u" (不存在)"_s;
}

// The driver the data source names: its odbcinst.ini entry, unless it is a
// library's path, and the library that it comes to.
QJsonObject showDriver(Report &report, const platform::health::Files &files, const QString &driver)
{
    QJsonObject out{{u"name"_s, driver}};
    report.print(u"驱动程序: "_s + driver);
    QString library = driver;
    // A leading slash marks a library path, as in "Driver=/usr/lib/libx.so": the lookup is skipped
    // and the JSON has no "entry". Another name, such as "FireBird", must be a section of
    // odbcinst.ini.
    if (!driver.startsWith(u'/')) {
        const std::optional<Values> entry = files.odbcinstIni ? files.odbcinstIni->sectionValues(driver) : std::nullopt;
        // Without an entry there is no library to look for, so "entry" is null and "library" and
        // "libraryExists" are left out.
        if (!entry) {
            report.print(u"驱动程序条目: "_s + files.role(u"odbcinst.ini"_s).path + u" 中没有"_s);
            out.insert(u"entry"_s, QJsonValue::Null);
            return out;
        }
        out.insert(u"entry"_s, showValues(report, u"驱动程序条目: "_s, *entry));
        // An entry without Driver= leaves library empty, which the test for a leading slash then
        // counts as not existing.
        library = valueOf(*entry, u"Driver"_s).value_or(QString());
    }
    // QFileInfo would look up a relative name from the working directory, so such a name counts as
    // not existing without a look at the disk.
    const bool exists = library.startsWith(u'/') && QFileInfo(library).isFile();
    report.print(u"驱动程序库: "_s + library + existence(exists));
    out.insert(u"library"_s, library);
    out.insert(u"libraryExists"_s, exists);
    return out;
}

} // namespace

// Both files must be readable before the name is looked up, so a missing data source is not
// confused with an unreadable file. What the data source leads to, its driver and database file,
// is shown even when it does not exist: that alone does not make the command fail.
Exit dsnShow(Context &context)
{
    const platform::health::Files files = platform::health::readFiles(context.registry.files(), std::nullopt);
    QJsonArray read;
    for (const QString &role : {u"odbc.ini"_s, u"odbcinst.ini"_s}) {
        const platform::health::FileInEffect &file = files.role(role);
        context.report.print(u"读取的文件: "_s + file.path + u" ("_s + role + u": "_s + file.detail + u')');
        read.append(platform::health::toJson(file));
        // Stops at the first file that is not ok. Its line is already printed, but "files" is set
        // after the loop, so the JSON of a failed read lacks it.
        if (!file.ok) {
            context.report.say(file.path + u" "_s + file.detail);
            return Failed;
        }
    }
    context.report.set(u"files"_s, read);
    // Takes the section's spelling in the file, not the argument's. It stays empty for a reserved
    // name, for a file without contents and when no section matches, and all three end in the same
    // message.
    QString name;
    if (!platform::isReservedDataSourceName(context.argument) && files.odbcIni)
        for (const QString &section : files.odbcIni->subkeys({}).value_or(QStringList()))
            if (platform::sameIniName(section, context.argument))
                name = section;
    if (name.isEmpty()) {
        context.report.say(u"数据源 "_s + context.argument + u" 不存在."_s);
        return Failed;
    }
    // A name that is not empty came from odbcIni's own sections, which is what lets both be used
    // here without a check.
    const Values values = *files.odbcIni->sectionValues(name);
    context.report.set(u"name"_s, name);
    context.report.print(u"数据源: "_s + name);
    context.report.set(u"values"_s, showValues(context.report, u"值: "_s, values));
    const std::optional<QString> driver = valueOf(values, u"Driver"_s);
    // A data source without Driver= gives a JSON null, not a missing field.
    context.report.set(u"driver"_s, driver ? QJsonValue(showDriver(context.report, files, *driver)) : QJsonValue());

    // The file a driver opens, as the health check looks for it.
    QJsonValue databaseFile;
    // The order is the precedence, and only an absolute path counts. With Database=sales and
    // DBQ=/srv/a.fdb, "sales" is passed over and /srv/a.fdb is reported. The first path ends the
    // search even if no file is there.
    for (const QString &key : {u"Database"_s, u"DatabaseFile"_s, u"DBQ"_s, u"Dbname"_s}) {
        const QString path = valueOf(values, key).value_or(QString());
        if (path.startsWith(u'/')) {
            const bool exists = QFileInfo(path).isFile();
            context.report.print(u"数据库文件: "_s + path + existence(exists));
            databaseFile = QJsonObject{{u"path"_s, path}, {u"exists"_s, exists}};
            break;
        }
    }
    context.report.set(u"databaseFile"_s, databaseFile);

    const std::optional<QString> databaseName = valueOf(values, u"DatabaseName"_s);
    const std::optional<QString> type = valueOf(values, u"dbTYPE"_s);
    // The name and DatabaseName decide this; dbTYPE is only shown beside the answer.
    const bool ours = stowa::isLoaderDataSource(name, databaseName);
    context.report.print(u"本工具的数据源: "_s + (ours ? u"是"_s : u"否"_s) + u" (DatabaseName="_s
                         + databaseName.value_or(u"(无)"_s) + u", dbTYPE="_s + type.value_or(u"(无)"_s) + u')');
    context.report.set(u"ours"_s, ours);
    context.report.set(u"databaseName"_s, databaseName ? QJsonValue(*databaseName) : QJsonValue());
    context.report.set(u"dbType"_s, type ? QJsonValue(*type) : QJsonValue());
    return Done;
}

} // namespace norvixctl
