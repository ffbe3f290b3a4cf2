// norvixctl profile ...: the manager's profiles.
#include "norvixctl/commands.h"

#include "norvixctl/changes.h"
#include "norvixctl/private_file.h"
#include "norvixctl/profile_file.h"
#include "norvixctl/profile_names.h"
#include "platform/files.h"
#include "platform/odbc/session.h"
#include "platform/pending_writes.h"
#include "platform/registry/registry.h"
#include "platform/reported_writes.h"
#include "platform/settings.h"
#include "tethra/profile_data_source.h"
#include "tethra/profile_store.h"
#include "tethra/server_types.h"
#include "tethra/session_rules.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

// What the form checks before 保存 besides what profileProblem checks: a
// server type that the box offers, or "ODBC", which is kept when stored.
QString serverTypeProblem(const QString &serverType)
{
    if (serverType.isEmpty())
        return u"请选择数据库类型."_s;
    // The comparison heeds case: "odbc" is refused unless the list holds that spelling.
    if (serverType != u"ODBC" && !tethra::serverTypes().contains(serverType))
        return u"数据库类型 "_s + serverType + u" 不存在; 可用的类型: "_s + tethra::serverTypes().join(u", "_s)
            + u", ODBC."_s;
    return QString();
}

// Gives the profiles only if the file parses and each one passes the form's checks. The first
// problem is said and ends the reading, so callers need only return Failed.
std::optional<QList<NamedProfile>> readProfileFile(Context &context)
{
    // "-": from stdin, so that a file with passwords need not be copied anywhere.
    QFile file(context.argument);
    if (context.argument == u"-" ? !file.open(stdin, QIODevice::ReadOnly) : !file.open(QIODevice::ReadOnly)) {
        context.report.say(u"文件 "_s + context.argument + u" 无法读取: "_s + file.errorString());
        return std::nullopt;
    }
    QString problem;
    std::optional<QList<NamedProfile>> profiles = parseProfiles(file.readAll(), &problem);
    if (!profiles) {
        context.report.say(u"文件 "_s + context.argument + u" "_s + problem);
        return std::nullopt;
    }
    // All profiles are checked here, before the import asks its first question or gathers a write.
    for (const NamedProfile &p : *profiles) {
        QString problem = serverTypeProblem(p.profile.serverType);
        if (problem.isEmpty())
            problem = tethra::profileProblem(p.name, p.profile);
        if (!problem.isEmpty()) {
            context.report.say(u"数据库连接 "_s + p.name + u": "_s + problem);
            return std::nullopt;
        }
    }
    return profiles;
}

// What importProfile did with one profile. Written means that its writes are in the batch, not yet
// in the registry; Failed means that the whole import must stop.
enum class Imported { Unchanged, Written, Failed };

// Adds to batch what importing p writes; checks and asks first, as 保存 does.
Imported importProfile(Context &context, const QHash<QString, QString> &names, const NamedProfile &p,
                       platform::RegistryBatch &batch)
{
    // The spelling already stored wins: "Sales" in the file over a stored "SALES" writes to SALES
    // and makes no second profile. Only a new name keeps the file's spelling.
    const std::optional<QString> stored = storedName(names, p.name);
    const QString folder = platform::files::currentFolder();
    // Compares the profile's contents, so a name that differs only in case is no change.
    const bool sameProfile = stored && tethra::readProfile(context.registry, *stored) == p.profile;
    // For a server type that saves no data source the batch stays empty, and only the profile
    // itself counts.
    const platform::RegistryBatch dataSource = tethra::savesDataSource(p.profile.serverType)
        ? tethra::profileDataSourceWrites(folder, p.profile)
        : platform::RegistryBatch();
    const bool dataSourceDue = platform::changesRegistry(context.registry, dataSource);
    // Both must be in place to skip. A profile that is unchanged but whose data source is gone or
    // altered goes on, and then only the data source is written.
    if (sameProfile && !dataSourceDue)
        return Imported::Unchanged;
    // Asked only when the data source would change, so repeating an import raises no needless
    // question. A refused replacement ends the test before dataSourceReady is called.
    if (dataSourceDue
        && (!tethra::mayReplaceDataSource(context.registry, context.dialogs, p.profile)
            || !tethra::dataSourceReady(context.dialogs, folder, p.profile)))
        return Imported::Failed;
    if (!sameProfile)
        batch.append(tethra::profileWrites(stored.value_or(p.name), p.profile));
    if (dataSourceDue)
        batch.append(dataSource);
    return Imported::Written;
}

} // namespace

// An empty store is a success with a message and an empty "profiles" array; only a store that
// cannot be read fails.
Exit profileList(Context &context)
{
    const std::optional<QStringList> names = profileNames(context);
    if (!names)
        return Failed;
    if (names->isEmpty())
        context.report.say(u"没有数据库连接."_s);
    QJsonArray entries;
    for (const QString &name : *names) {
        const tethra::Profile p = tethra::readProfile(context.registry, name);
        // Tab-separated in a fixed order for scripts to split. The password is left out here and
        // in the JSON.
        context.report.print(QStringList{name, p.serverType, p.user, p.server, p.database}.join(u'\t'));
        entries.append(QJsonObject{{u"name"_s, name},
                                   {u"serverType"_s, p.serverType},
                                   {u"user"_s, p.user},
                                   {u"server"_s, p.server},
                                   {u"database"_s, p.database}});
    }
    context.report.set(u"profiles"_s, entries);
    return Done;
}

// Succeeds only if the connection opens and sys_dbinfo names both a database and a version; a
// server that answers without them counts as lacking the application's module.
Exit profileTest(Context &context)
{
    const std::optional<QString> name = namedProfile(context);
    if (!name)
        return Failed;
    platform::Settings settings(u"tethra"_s);
    platform::Session session(settings.sessionConfig());
    // Must come before connect(), so that the connection is made with the profile's properties.
    tethra::applySessionRule(session.properties, tethra::readProfile(context.registry, *name));
    session.connect();
    if (session.sqlCode() != 0) {
        context.report.say(*name + u" 数据库连接失败, 请更改数据库连接参数后重试.\n"_s + session.sqlErrText());
        return Failed;
    }
    QString version;
    QString database;
    // Both strings start empty, so a select that fills neither is caught by the test below. The
    // session is closed first, which covers both outcomes.
    session.selectOneRow(u"select db_version , db_name from sys_dbinfo "_s, {&version, &database});
    session.disconnect();
    if (database.isEmpty() || version.isEmpty()) {
        context.report.say(u"提示: "_s + *name + u" 数据库未安装norvix应用模块."_s);
        return Failed;
    }
    context.report.database(database, version);
    context.report.say(u"提示: "_s + *name + u" 数据库连接成功."_s);
    return Done;
}

// The whole file as one batch: one lock, one elevation, and nothing written
// unless every profile can be.
Exit profileImport(Context &context)
{
    const std::optional<QList<NamedProfile>> profiles = readProfileFile(context);
    if (!profiles)
        return Failed;
    const std::optional<QStringList> names = profileNames(context);
    if (!names)
        return Failed;
    const QHash<QString, QString> stored = storedNames(*names);
    platform::RegistryBatch batch;
    QJsonArray written;
    QJsonArray unchanged;
    // Lines held back until the commit is through, so that no profile is called saved when the
    // write then fails.
    QStringList said;
    for (const NamedProfile &p : *profiles) {
        switch (importProfile(context, stored, p, batch)) {
        case Imported::Unchanged:
            said.append(u"数据库连接 "_s + p.name + u" 未改变."_s);
            unchanged.append(p.name);
            break;
        case Imported::Written:
            said.append(u"数据库连接 "_s + p.name + (context.dryRun ? u" 将保存."_s : u" 已保存."_s));
            written.append(p.name);
            break;
        // Returning drops the batch, and with it the writes of the profiles before this one;
        // nothing has reached the registry yet.
        case Imported::Failed:
            context.report.say(u"未保存任何数据库连接."_s);
            return Failed;
        }
    }
    // --prune: the file is the whole truth, so what it does not hold goes,
    // in the same batch.
    QJsonArray removed;
    if (context.prune) {
        // Case folded like the stored names, so "Sales" in the file keeps a stored "SALES" from
        // being pruned.
        QSet<QString> inFile;
        for (const NamedProfile &p : *profiles)
            inFile.insert(p.name.toCaseFolded());
        for (const QString &name : *names) {
            if (inFile.contains(name.toCaseFolded()))
                continue;
            batch.append(tethra::profileRemoval(name));
            said.append(u"数据库连接 "_s + name + (context.dryRun ? u" 将删除."_s : u" 已删除."_s));
            removed.append(name);
        }
        context.report.set(u"removed"_s, removed);
    }
    // Worked out before the commit: afterwards the registry would already hold the new values and
    // there would be no difference to report.
    const std::vector<platform::PendingChange> changes = platform::pendingChanges(context.registry, batch);
    // An empty batch skips the commit, so an import that changes nothing writes nothing.
    if (!context.dryRun && !batch.isEmpty()
        && !platform::commitReported(context.registry, context.dialogs, batch, u"数据库连接保存失败: "_s))
        return Failed;
    for (const QString &line : said)
        context.report.say(line);
    reportChanges(context.report, context.dryRun, changes);
    // Not tied to dryRun: in a dry run it tells that the import would change something.
    if (!written.isEmpty() || !removed.isEmpty())
        context.report.setChanged();
    context.report.set(u"written"_s, written);
    context.report.set(u"unchanged"_s, unchanged);
    return Done;
}

// Writes the profiles with their passwords in clear, in the form that profileImport reads, to
// stdout for "-" or else to a file of mode 0600.
Exit profileExport(Context &context)
{
    const bool toStdout = context.argument == u"-";
    // Only a terminal is refused; a pipe or a redirection passes without --force.
    if (toStdout && ::isatty(STDOUT_FILENO) && !context.force) {
        context.report.say(u"标准输出是终端: 导出的数据库连接含有明文密码, 不写到终端上. "
                           u"请重定向到文件或管道; 确要显示, 请加 --force."_s);
        return Failed;
    }
    const std::optional<QStringList> names = profileNames(context);
    if (!names)
        return Failed;
    QList<NamedProfile> profiles;
    for (const QString &name : *names)
        profiles.append({name, tethra::readProfile(context.registry, name)});
    const QByteArray bytes = formatProfiles(profiles);
    context.report.set(u"count"_s, int(profiles.size()));
    if (toStdout) {
        // fwrite may only fill the buffer, so a full disk can first show at fflush; both must
        // succeed before the export is called done.
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())
            || std::fflush(stdout) != 0) {
            context.report.say(u"无法写到标准输出."_s);
            return Failed;
        }
        context.report.say(u"已导出 "_s + QString::number(profiles.size()) + u" 个数据库连接到标准输出."_s);
        return Done;
    }
    // Looks at the mode as well as the bytes: the same contents with mode 0644 are written anew as
    // 0600. When both match, the file is left alone and no change is recorded.
    if (holdsPrivately(context.argument, bytes)) {
        context.report.say(u"文件 "_s + context.argument + u" 已是这些数据库连接, 未改变."_s);
        return Done;
    }
    if (const QString problem = writePrivateFile(context.argument, bytes); !problem.isEmpty()) {
        context.report.say(u"文件 "_s + context.argument + u" 写入失败: "_s + problem);
        return Failed;
    }
    context.report.say(u"已导出 "_s + QString::number(profiles.size()) + u" 个数据库连接到 "_s + context.argument
                       + u"."_s);
    // Only an export that wrote a file counts as a change; one to stdout does not.
    context.report.setChanged();
    return Done;
}

} // namespace norvixctl
