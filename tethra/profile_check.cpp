/*
 * Builds the health-check entry for one profile: applySessionRule fills the session properties
 * from the server type, the settings supply the configuration, and a query on sys_dbinfo is the
 * probe.
 */
#include "tethra/profile_check.h"

#include "platform/settings.h"
#include "tethra/session_rules.h"

using namespace Qt::StringLiterals;

namespace tethra {

platform::health::Entry profileCheck(const platform::Settings &settings, const QString &name, const Profile &profile)
{
    platform::health::Entry e;
    e.kind = platform::health::Entry::Kind::Profile;
    e.name = name;
    e.ours = true;
    applySessionRule(e.properties, profile);
    e.config = settings.sessionConfig();
    e.probeQuery = u"select db_version , db_name from sys_dbinfo "_s;
    // Matches the column order of the query above, version before name.
    e.versionFirst = true;
    e.probeEmpty = u"数据库未安装norvix应用模块."_s;
    return e;
}

} // namespace tethra
