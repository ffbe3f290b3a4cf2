#include "platform/odbc/connect_attempt.h"

#include "platform/odbc/data_sources.h"

#include <algorithm>

namespace platform {

namespace {

SQLCHAR *sqlText(QByteArray &bytes)
{
    return reinterpret_cast<SQLCHAR *>(bytes.data());
}

SQLRETURN driverConnect(SQLHDBC dbc, const ConnectTarget &target)
{
    if (target.wide) {
        std::u16string text = target.connectionString.toStdU16String();
        return SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR *>(text.data()), SQLSMALLINT(text.size()),
                                 nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    QByteArray text = target.connectionString.toUtf8();
    return SQLDriverConnect(dbc, nullptr, sqlText(text), SQLSMALLINT(text.size()), nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

// The login goes to SQLConnect as separate arguments, out of every parser's reach.
SQLRETURN connectWithLogin(SQLHDBC dbc, const ConnectTarget &target)
{
    QByteArray dsn = target.dataSource.toUtf8();
    QByteArray user = target.user.toUtf8();
    QByteArray password = target.password.toUtf8();
    return SQLConnect(dbc, sqlText(dsn), SQLSMALLINT(dsn.size()), sqlText(user), SQLSMALLINT(user.size()),
                      sqlText(password), SQLSMALLINT(password.size()));
}

// Connects; the failure text, or nothing on success.
std::optional<QString> open(SQLHDBC dbc, const ConnectTarget &target)
{
    const auto failureOf = [dbc](SQLRETURN rc, const QString &sent = {}) -> std::optional<QString> {
        if (SQL_SUCCEEDED(rc))
            return std::nullopt;
        QList<odbc::Diagnostic> records = odbc::diagnostics(SQL_HANDLE_DBC, dbc);
        // A driver that repeats the string it was given (the MDB driver
        // does) would show the password.
        for (odbc::Diagnostic &record : records)
            if (!sent.isEmpty() && record.message.contains(sent))
                record.message = QStringLiteral("驱动程序的信息中含有连接字符串, 已略去.");
        return odbc::failureText(records);
    };
    if (target.kind == ConnectTarget::Kind::DriverString)
        return failureOf(driverConnect(dbc, target), target.connectionString);
    // Read fresh: the driver manager answers from a cache of 20 s and more.
    const DataSourceLookup found = lookUpDataSource(target.dataSource);
    if (const std::optional<ConnectTarget> whole = dataSourceTarget(target, found))
        return failureOf(driverConnect(dbc, *whole), whole->connectionString);
    const SQLRETURN rc = connectWithLogin(dbc, target);
    if (SQL_SUCCEEDED(rc) && found.state == DataSourceLookup::State::Missing) {
        // The driver manager answered from its cache for a data source that is gone.
        SQLDisconnect(dbc);
        return odbc::errorText({{QStringLiteral("IM002"),
                                 QStringLiteral("数据源 \"%1\" 已不存在.").arg(target.dataSource)}});
    }
    return failureOf(rc);
}

} // namespace

ConnectOutcome connectTo(SQLHENV environment, const ConnectTarget &target, bool autoCommit, int loginTimeoutSeconds)
{
    ConnectOutcome out;
    odbc::ConnectionHandle dbc = odbc::ConnectionHandle::allocate(environment);
    if (!dbc) {
        out.failure = odbc::failureText(odbc::diagnostics(SQL_HANDLE_ENV, environment));
        return out;
    }
    const auto timeout = SQLULEN(std::max(loginTimeoutSeconds, 0));
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0)))
        out.failure = odbc::failureText(dbc.diagnostics());
    else if (const std::optional<QString> failure = open(dbc.get(), target))
        out.failure = *failure;
    else if (!autoCommit
             && !SQL_SUCCEEDED(SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        out.failure = odbc::failureText(dbc.diagnostics()); // the handle disconnects as it goes
    else
        out.connection = std::move(dbc);
    return out;
}

} // namespace platform
