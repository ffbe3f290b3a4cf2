/*
 * Finds out which driver and which values an entry's connection would use, and checks the
 * configuration files and the driver library on the way. filesLayer fills a Target from a driver
 * string, a data source or a Firebird database; driverLayer then turns the Target's driver into a
 * library path and has a child process load it. filesLayer has to pass first, since driverLayer
 * relies on target.driver. UID and PWD are left out of the Target's attributes.
 */
#include "health/layers.h"

#include "platform/odbc/connection_string.h"
#include "platform/odbc/data_sources.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

bool isLogin(const QString &key)
{
    return key.compare(u"UID"_s, Qt::CaseInsensitive) == 0 || key.compare(u"PWD"_s, Qt::CaseInsensitive) == 0;
}

Check failed(const QString &name, const QString &detail)
{
    return {name, false, detail, 0};
}

// The driver and values of target's data source, as the driver manager
// finds them.
void readDataSource(const Entry &entry, const Files &files, Target *target)
{
    // The first Driver value that is not empty wins. A missing file or section leaves driver
    // empty, which filesLayer reports.
    if (entry.systemDataSourcesOnly) {
        const auto values = files.odbcIni ? files.odbcIni->sectionValues(target->dataSource) : std::nullopt;
        for (const auto &[key, value] : values.value_or(QList<std::pair<QString, QString>>()))
            if (key.compare(u"Driver"_s, Qt::CaseInsensitive) == 0 && target->driver.isEmpty())
                target->driver = value;
            else if (!isLogin(key))
                target->attributes.append({key, value});
    } else {
        // Outside system mode the driver manager reads the user's file first.
        const DataSourceLookup found = lookUpDataSource(target->dataSource);
        target->driver = found.driver;
        for (const auto &[key, value] : found.attributes)
            if (!isLogin(key))
                target->attributes.append({key, value});
    }
}

} // namespace

// "DRIVER={a;b};Server=h;UID=u" gives driver "a;b" and the attribute Server=h; UID is dropped. A
// repeated DRIVER or DSN replaces the earlier one.
Target driverStringTarget(const QString &text)
{
    Target target;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        QString value;
        i = eq + 1;
        if (i < text.size() && text.at(i) == u'{') {
            // "}}" stands for "}" inside braces.
            for (++i; i < text.size(); ++i) {
                // A brace closes the value when it is the last character or no second one follows.
                // "{p}}q}" gives "p}q": the first of the pair is kept and the second skipped.
                if (text.at(i) == u'}' && (i + 1 >= text.size() || text.at(i + 1) != u'}'))
                    break;
                value += text.at(i);
                if (text.at(i) == u'}')
                    ++i;
            }
            // Whatever stands between the closing brace and the next semicolon is ignored.
            i = text.indexOf(u';', i);
        } else {
            const qsizetype end = text.indexOf(u';', i);
            value = text.mid(i, end < 0 ? -1 : end - i);
            i = end;
        }
        if (key.compare(u"DRIVER"_s, Qt::CaseInsensitive) == 0)
            target.driver = value;
        else if (key.compare(u"DSN"_s, Qt::CaseInsensitive) == 0)
            target.dataSource = value;
        else if (!isLogin(key))
            target.attributes.append({key, value});
        // Both branches leave -1 when no semicolon follows. Without this test ++i would make it 0
        // and the loop would parse the text from the start again, without end.
        if (i < 0)
            break;
        ++i;
    }
    return target;
}

// Stops at the first problem: the entry's own, then a file's, then the connection's. On failure
// target may be partly filled.
Check filesLayer(const Entry &entry, const Files &files, Target *target)
{
    const QString name = u"files"_s;
    if (!entry.problem.isEmpty())
        return failed(name, entry.problem);
    QStringList roles{u"odbcinst.ini"_s};
    roles.prepend(entry.kind == Entry::Kind::DataSource ? u"odbc.ini"_s : u"machine store"_s);
    const ConnectTarget connect = connectTarget(entry.properties, entry.config);
    // A profile that connects through a data source needs three files, in this order: machine
    // store, odbc.ini, odbcinst.ini.
    if (connect.kind == ConnectTarget::Kind::DataSource && entry.kind == Entry::Kind::Profile)
        roles.insert(1, u"odbc.ini"_s);
    QStringList read;
    for (const QString &role : roles) {
        const FileInEffect &file = files.role(role);
        if (!file.ok)
            return failed(name, file.path + u" "_s + file.detail);
        read.append(file.path);
    }
    switch (connect.kind) {
    case ConnectTarget::Kind::Invalid:
        return failed(name, u"连接参数无法使用: "_s + connect.error);
    case ConnectTarget::Kind::DriverString:
        *target = driverStringTarget(connect.connectionString);
        break;
    case ConnectTarget::Kind::Firebird:
        // Being non-empty, this label also keeps the data source lookup after the switch from
        // running.
        target->driver = u"Firebird 客户端"_s;
        target->firebirdClient = true;
        target->attributes.append({u"Dbname"_s, connect.database});
        // "host:/data/x.fdb" gets port 3050; "host/3051:/data/x.fdb" names its own port, and a
        // plain path such as "/data/x.fdb" has a slash too and gets none.
        if (!connect.database.section(u':', 0, 0).contains(u'/'))
            target->attributes.append({u"Port"_s, u"3050"_s}); // the client's default
        break;
    case ConnectTarget::Kind::DataSource:
        target->dataSource = connect.dataSource;
        break;
    }
    // A data source, with a login or as "DSN=name" alone (its own login).
    if (target->driver.isEmpty() && !target->dataSource.isEmpty()) {
        readDataSource(entry, files, target);
        if (target->driver.isEmpty())
            return failed(name, u"数据源 %1 不存在或没有 Driver 值"_s.arg(target->dataSource));
    }
    return {name, true, read.join(u", "_s), 0};
}

Check driverLayer(Target &target, const Files &files, const QString &probeProgram, const Deadline &deadline)
{
    const QString name = u"driver"_s;
    if (target.driver.startsWith(u'/')) {
        target.library = target.driver;
    } else {
        // No value at all means that the name has no entry; an empty one means an entry without
        // Driver. The two get different messages.
        const std::optional<QString> library =
            files.odbcinstIni ? files.odbcinstIni->stringValue({target.driver}, u"Driver"_s) : std::nullopt;
        if (!library)
            return failed(name, u"驱动程序 %1 在 %2 中没有条目"_s.arg(target.driver, files.role(u"odbcinst.ini"_s).path));
        if (library->isEmpty())
            return failed(name, u"驱动程序 %1 的条目没有 Driver 值"_s.arg(target.driver));
        target.library = *library;
    }
    // Tested before the child is started, so a missing file gets its own message at no cost.
    if (!QFileInfo(target.library).isFile())
        return failed(name, u"驱动程序库 %1 不存在"_s.arg(target.library));
    Check check = libraryCheck(probeProgram, target.library, deadline);
    // Shows how a name was resolved, as in "SQLite3 → /usr/lib/.../libsqlite3odbc.so"; a driver
    // given as a path is not repeated.
    if (check.ok && target.library != target.driver)
        check.detail = target.driver + u" → "_s + check.detail;
    return check;
}

} // namespace platform::health
