#pragma once

#include "platform/odbc/data_sources.h"
#include "platform/odbc/session.h"

#include <QString>

#include <optional>

namespace platform {

// What the session hands to the driver manager for the current properties.
struct ConnectTarget
{
    enum class Kind {
        Invalid,      // error says what is missing or wrong
        DriverString, // SQLDriverConnect with connectionString
        DataSource,   // SQLConnect with dataSource, user and password
        Firebird,     // Firebird's own client: database on its server, user and password
    };
    Kind kind = Kind::Invalid;
    QString connectionString;
    QString dataSource;
    QString database; // Firebird: host/port:path
    QString user;
    QString password;
    QString error;
    bool wide = false; // through the UTF-16 entry point
    // The driver leaves a failed statement to the session (PostgreSQL), which
    // then sets a savepoint before each statement to undo it alone.
    bool statementSavepoints = false;

    bool ok() const { return kind != Kind::Invalid; }
};

// Translates the database interface and its connection parameters.
//
// "ODBC" takes the text of ConnectString='...'. The form the tools write,
// DSN=d;UID=u;PWD=p, becomes a DataSource target: values that need braces go
// to SQLConnect as separate arguments, because some drivers (SQLite) read their
// attributes out of a connection string without honouring braces, so even a
// quoted password could name another database. The form is split at the last
// ";UID=" before the first ";PWD=" that follows one: a value that holds these
// markers then yields a wrong data-source name or login, which fails, instead
// of another data source. Values in braces, as odbcConnectParameters() writes
// them, are read whole. Any other ConnectString text is used unchanged.
//
// JDBC with Firebird's driver goes to Firebird's own client. The other JDBC,
// OLE DB, SQL Native Client and Sybase interfaces become DRIVER= strings for
// the configured drivers. A value goes in as that driver reads it
// back, or the target is invalid with a reason naming the field ("登陆密码不能包含
// } 字符"): no value can add an attribute or change another.
QString connectionValue(const QString &value);
ConnectTarget connectTarget(const SessionProperties &properties, const SessionConfig &config);

// The ODBC interface's connection parameters for a data source and login:
// ConnectString='DSN=<dataSource>;UID=<user>;PWD=<password>'. A value that
// would end early or add an attribute goes in braces, and a quote is doubled,
// so every value reaches the driver as given.
QString odbcConnectParameters(const QString &dataSource, const QString &user, const QString &password);
// ConnectString='DSN=<dataSource>': the data source with the login it keeps
// itself, as another program connects it.
QString odbcDataSourceParameters(const QString &dataSource);

// A DataSource target as DRIVER={driver};<its values>;UID=u;PWD=p for
// SQLDriverConnect, with the driver and values that the data-source files hold
// now. Without DSN= the driver looks nothing up in the data-source files
// (with thousands of data sources each look-up reads them whole), the driver
// manager does not answer from its stale cache, and a driver that takes a
// server from the data source does not see it twice. Empty UID and PWD are
// left out, as SQLConnect leaves the data source's own. Nothing when a value
// would need braces, since that is only safe through SQLConnect.
std::optional<ConnectTarget> dataSourceTarget(const ConnectTarget &target, const DataSourceLookup &found);

} // namespace platform
