#pragma once

#include <QString>

namespace platform {
class Registry;
class Session;
class Settings;
} // namespace platform

// Connecting the loader's session to one of its data sources and asking the
// database for its name and version; the window shows what came of it.
namespace stowa {

// The data source's dbTYPE, upper-cased; empty when it cannot be read.
QString dataSourceType(platform::Registry &registry, const QString &name);

// ConnectString='DSN=<name>;UID=<user>;PWD=<password>' with the loader's
// accounts: Firebird data sources (dbType "FDB") have their own user.
QString connectionParameters(const platform::Settings &settings, const QString &name, const QString &dbType);

struct ConnectOutcome
{
    long code = 0; // of the connect; 0: connected
    QString errorText; // the session's, when the connect failed
    long probeCode = 0; // 0: a row, 100: no row, -1: the query failed
    QString name; // db_name; empty unless a row came back
    QString version; // db_mdbversion
};

// Sets the session up for the data source, connects it afresh and, once
// connected, reads the database's own name and version. The session stays
// connected when code is 0.
ConnectOutcome connectDataSource(platform::Session &session, const platform::Settings &settings,
                                 const QString &name, const QString &dbType);

} // namespace stowa
