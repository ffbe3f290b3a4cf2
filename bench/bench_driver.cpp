// The loader's own work without its window, one piece per process, so that it
// can be timed against the command-line tool that does the same work:
//   bench_driver list                  the list build (names and DatabaseName
//                                      values of every data source, the
//                                      parameter files of the current folder's
//                                      sub-folders); prints the list's names
//   bench_driver register NAME FILE    one data source with the values of
//                                      section NAME of the template FILE
//   bench_driver connect NAME          the test button: connect, read the
//                                      database's name and version, disconnect
// Exit status 0 when the work succeeded.
#include "platform/registry/ini_document.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/connection_test.h"
#include "stowa/datasource_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

int list()
{
    platform::Registry registry;
    const stowa::DataSourceList built = stowa::buildDataSourceList(registry, stowa::currentFolderEntries());
    QTextStream out(stdout);
    for (const stowa::ListEntry &entry : built.plb_1)
        out << entry.name << '\n';
    return built.raiseSelectionChanged ? 0 : 1;
}

int registerDataSource(const QString &name, const QString &templateFile)
{
    QFile file(templateFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QString reason;
    const auto values = platform::IniDocument::parse(file.readAll(), platform::IniDocument::Names::Plain, &reason);
    const auto section = values ? values->sectionValues(name) : std::nullopt;
    if (!section)
        return 1;
    platform::RegistryBatch batch;
    for (const auto &[key, value] : *section)
        batch.setString(platform::dataSourceKey(name), key, value);
    platform::Registry registry;
    return registry.commit(batch) ? 0 : 1;
}

int connect(const QString &name)
{
    // As the loader's start-up does, before the first ODBC call.
    platform::Session::useSystemDataSourcesOnly();
    const platform::Settings settings(u"stowa"_s);
    platform::Registry registry;
    platform::Session session(settings.sessionConfig());
    const stowa::ConnectOutcome outcome
        = stowa::connectDataSource(session, settings, name, stowa::dataSourceType(registry, name));
    QTextStream out(stdout);
    if (outcome.code != 0) {
        out << outcome.errorText << '\n';
        return 1;
    }
    out << outcome.name << ' ' << outcome.version << '\n';
    session.disconnect();
    return outcome.probeCode == 0 && session.sqlCode() == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == "list"_L1 && args.size() == 1)
        return list();
    if (args.value(0) == "register"_L1 && args.size() == 3)
        return registerDataSource(args[1], args[2]);
    if (args.value(0) == "connect"_L1 && args.size() == 2)
        return connect(args[1]);
    QTextStream(stderr) << "usage: bench_driver list | register NAME TEMPLATE | connect NAME\n";
    return 2;
}
