/*
 * Finds a data source by reading the files anew on each call. The paths from searchedFiles are
 * tried in order, and driver and attributes both come from the first file with a non-empty Driver,
 * never merged across files. The result starts as Unknown, which the early returns on a read or
 * parse failure rely on.
 */
#include "platform/odbc/data_sources.h"

#include "platform/registry/ini_document.h"
#include "platform/registry/registry.h"

#include <QFile>

namespace platform {

namespace {

QStringList searchedFiles()
{
    // While a DataSourceCopy is active this gives the user mode, and ODBCINI names the copy.
    const QByteArray mode = qgetenv("ODBCSEARCH");
    const QString system = Registry::Files::fromEnvironment().odbcIni;
    const QString user = qEnvironmentVariableIsSet("ODBCINI")
        ? qEnvironmentVariable("ODBCINI")
        : qEnvironmentVariable("HOME") + QStringLiteral("/.odbc.ini");
    if (mode == "ODBC_SYSTEM_DSN")
        return {system};
    if (mode == "ODBC_USER_DSN")
        return {user};
    return {user, system};
}

} // namespace

DataSourceLookup lookUpDataSource(const QString &name)
{
    DataSourceLookup result;
    for (const QString &path : searchedFiles()) {
        QFile file(path);
        if (!file.exists())
            continue;
        // A file that exists but cannot be read ends the search, since it might define this name
        // ahead of the next file.
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QString reason;
        const auto document = IniDocument::parse(file.readAll(), IniDocument::Names::DataSources, &reason);
        if (!document)
            return result;
        const std::optional<QString> driver = document->stringValue({name}, QStringLiteral("Driver"));
        if (driver && !driver->isEmpty()) {
            result.state = DataSourceLookup::State::Found;
            result.driver = *driver;
            for (const auto &[key, value] : document->sectionValues(name).value_or(QList<std::pair<QString, QString>>()))
                if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) != 0)
                    result.attributes.append({key, value});
            return result;
        }
    }
    // Reached only when each searched file was absent or gave no driver for the name.
    result.state = DataSourceLookup::State::Missing;
    return result;
}

} // namespace platform
