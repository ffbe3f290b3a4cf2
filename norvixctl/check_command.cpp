// norvixctl check: every data source and profile, layer by layer.
#include "norvixctl/commands.h"

#include "health/health_check.h"
#include "norvixctl/check_output.h"
#include "platform/odbc/connection_string.h"
#include "platform/registry/odbc_keys.h"
#include "platform/settings.h"
#include "stowa/connection_check.h"
#include "stowa/datasource_list.h"
#include "tethra/profile_data_source.h"
#include "tethra/profile_store.h"
#include "tethra/profile_check.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::health::Entry;

namespace norvixctl {
namespace {

struct NamedProfile
{
    QString name;
    tethra::Profile profile;
};

Entry dataSourceEntry(const platform::IniDocument &odbcIni, const platform::Settings &settings, const QString &name,
                      const QList<NamedProfile> &profiles)
{
    Entry e = stowa::dataSourceCheck(
        settings, name, odbcIni.stringValue({name}, u"dbTYPE"_s).value_or(QString()).toUpper());
    e.ours = stowa::isLoaderDataSource(name, odbcIni.stringValue({name}, u"DatabaseName"_s));
    // The manager's Firebird and Sybase profiles register theirs.
    for (const NamedProfile &p : profiles)
        e.ours = e.ours || (tethra::savesDataSource(p.profile.serverType) && platform::sameIniName(p.profile.database, name));
    if (!e.ours) {
        // Another program's data source keeps its own login: the loader's
        // goes to no server of another program. Nor has its database the
        // product's table: connecting is what it has to pass.
        e.properties.dbParm = platform::odbcDataSourceParameters(name);
        e.probeQuery.clear();
        e.probeEmpty = u"驱动程序没有给出数据库名称和版本号."_s;
    }
    return e;
}

// The wanted names of names; every one when wanted is empty.
QStringList picked(const QStringList &names, const QStringList &wanted, QStringList *unmatched)
{
    if (wanted.isEmpty())
        return names;
    QStringList out;
    for (const QString &name : names)
        for (const QString &w : wanted)
            if (platform::sameIniName(name, w) && !out.contains(name))
                out.append(name);
    for (const QString &w : wanted) {
        const bool found = std::any_of(out.cbegin(), out.cend(), [&](const QString &n) { return platform::sameIniName(n, w); });
        if (!found && !unmatched->contains(w))
            unmatched->append(w);
    }
    return out;
}

// What the run checks: the named data sources and profiles (every one when
// none is named), as the options narrow them.
QList<Entry> entriesToCheck(Context &context, const platform::health::Files &files, const CheckOptions &options)
{
    const platform::Settings &loader = context.loaderSettings;
    const platform::Settings manager(u"tethra"_s);
    QList<NamedProfile> profiles;
    for (const QString &name : tethra::listProfiles(context.registry).value_or(QStringList()))
        profiles.append({name, tethra::readProfile(context.registry, name)});
    QStringList profileNames;
    for (const NamedProfile &p : profiles)
        profileNames.append(p.name);
    QStringList dataSources;
    if (files.odbcIni)
        for (const QString &name : files.odbcIni->subkeys({}).value_or(QStringList()))
            if (!platform::isReservedDataSourceName(name))
                dataSources.append(name);

    // A name may be a data source, a profile or both.
    QStringList unmatchedSources;
    QStringList unmatchedProfiles;
    QList<Entry> entries;
    for (const QString &name : picked(dataSources, context.names, &unmatchedSources))
        entries.append(dataSourceEntry(*files.odbcIni, loader, name, profiles));
    for (const QString &name : picked(profileNames, context.names, &unmatchedProfiles))
        entries.append(tethra::profileCheck(manager, name, profiles[profileNames.indexOf(name)].profile));
    if (options.ours)
        entries.removeIf([](const Entry &e) { return !e.ours; });
    for (const QString &name : unmatchedSources) {
        if (!unmatchedProfiles.contains(name))
            continue;
        Entry missing;
        missing.name = name;
        missing.problem = u"%1 中没有数据源 %2, 也没有名为 %2 的数据库连接"_s.arg(files.role(u"odbc.ini"_s).path, name);
        entries.append(missing);
    }
    if (options.timeoutSeconds > 0)
        for (Entry &e : entries)
            e.config.loginTimeoutSeconds = options.timeoutSeconds;
    return entries;
}

} // namespace

Exit check(Context &context)
{
    QString problem;
    const CheckOptions options = readCheckOptions(context.args, context.json, &problem);
    if (!problem.isEmpty())
        return checkUsageError(context, options, problem);
    auto files = std::make_shared<platform::health::Files>(platform::health::readFiles(
        context.registry.files(), context.registry.unreadable(tethra::profilesKey())));
    const QList<Entry> entries = entriesToCheck(context, *files, options);

    const QString probe = platform::health::probeProgram();
    if (options.format == CheckOptions::Format::Nagios && !QFileInfo(probe).isExecutable()) {
        context.report.print(platform::health::pluginUnknown(u"检查程序 %1 不存在"_s.arg(probe)));
        context.report.setExitCode(platform::health::pluginUnknownExit);
        return Failed;
    }
    // Only a person watches a terminal; a script or an engine reads the result.
    const bool progress = options.format == CheckOptions::Format::Table && ::isatty(STDERR_FILENO);
    QElapsedTimer clock;
    clock.start();
    const QList<platform::health::Outcome> outcomes =
        platform::health::checkEntries(entries, {files, probe, true}, progress ? showProgress : platform::health::ProgressFn());
    if (progress)
        clearProgress();
    return finishCheck(context, options,
                       {files->inEffect, outcomes, clock.elapsed(), QDateTime::currentMSecsSinceEpoch()});
}

} // namespace norvixctl
