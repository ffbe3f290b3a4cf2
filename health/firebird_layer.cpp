// The parent's side of the Firebird layer: a Firebird data source whose ODBC
// driver is missing still shows whether its database answers, through
// Firebird's own client in the probe child.
#include "health/layers.h"

#include "platform/odbc/connection_string.h"

#include <QFileInfo>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

// The tools' Firebird driver, by its library or its entry's name.
bool isFirebirdDriver(const Target &target)
{
    for (const QString &name : {target.library, target.driver})
        if (QFileInfo(name).fileName().compare(u"libOdbcFb.so"_s, Qt::CaseInsensitive) == 0)
            return true;
    return target.driver.compare(u"Firebird/InterBase(r) driver"_s, Qt::CaseInsensitive) == 0;
}

QString dbname(const Target &target)
{
    for (const auto &[key, value] : target.attributes)
        if (key.compare(u"Dbname"_s, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

std::optional<Check> firebirdLayer(const Entry &entry, const Target &target, const QString &probeProgram,
                                   const Deadline &deadline)
{
    const QString database = dbname(target);
    if (database.isEmpty() || !isFirebirdDriver(target))
        return std::nullopt;
    // "host:path" and "host/port:path" are on a server; a path (also "C:/...") is a local file.
    const qsizetype colon = database.indexOf(u':');
    const bool local = colon <= 1 || database.startsWith(u'/');
    const ConnectTarget login = connectTarget(entry.properties, entry.config);
    const QJsonObject input{{u"database"_s, database},
                            {u"embedded"_s, local},
                            {u"user"_s, login.user},
                            {u"password"_s, login.password},
                            {u"timeout"_s, std::max(1, deadline.remainingMs() / 1000)},
                            {u"query"_s, entry.probeQuery},
                            {u"versionFirst"_s, entry.versionFirst},
                            {u"probeEmpty"_s, entry.probeEmpty}};
    const ChildAnswer child = runChild(probeProgram, {u"firebird"_s},
                                       QJsonDocument(input).toJson(QJsonDocument::Compact), deadline);
    if (!child.problem.isEmpty())
        return Check{u"firebird"_s, false, child.problem, child.ms};
    return Check{u"firebird"_s, child.answer[u"ok"_s].toBool(), child.answer[u"detail"_s].toString(), child.ms};
}

} // namespace platform::health
