#include "platform/odbc/session.h"

#include "platform/odbc/connection_string.h"
#include "platform/odbc/connect_attempt.h"
#include "platform/odbc/odbc_handle.h"

#include <QStringList>

#include <algorithm>
#include <optional>

// Text goes through the narrow API as UTF-8. The Debian SQLite driver has no
// wide entry points, and the driver manager maps wide text to such a driver by
// dropping the high byte of each UTF-16 unit; UTF-8 survives both the SQLite
// and the PostgreSQL Unicode driver unchanged. Only FreeTDS's connect goes
// through the wide entry point (see ConnectTarget::wide).

namespace platform {

namespace {

QString ownError(const char *state, const QString &message)
{
    return odbc::errorText({{QLatin1String(state), message}});
}

QString notConnected()
{
    return ownError("08003", QStringLiteral("未连接数据库."));
}

SQLCHAR *sqlText(QByteArray &bytes)
{
    return reinterpret_cast<SQLCHAR *>(bytes.data());
}

// One statement run directly; the handle keeps any result set open.
struct Run
{
    odbc::StatementHandle statement;
    SQLRETURN rc = SQL_ERROR;
    QList<odbc::Diagnostic> problems;
};

Run run(SQLHDBC dbc, const QString &text)
{
    Run r;
    r.statement = odbc::StatementHandle::allocate(dbc);
    if (!r.statement) {
        r.problems = odbc::diagnostics(SQL_HANDLE_DBC, dbc);
        return r;
    }
    QByteArray bytes = text.toUtf8();
    r.rc = SQLExecDirect(r.statement.get(), sqlText(bytes), SQLINTEGER(bytes.size()));
    if (!SQL_SUCCEEDED(r.rc) && r.rc != SQL_NO_DATA)
        r.problems = r.statement.diagnostics();
    return r;
}

// A column as text, read in pieces so that long values arrive whole; NULL
// reads as an empty text. nullopt when the driver fails.
std::optional<QString> readColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    QByteArray bytes;
    char piece[4096];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, piece, sizeof piece, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return std::nullopt;
        if (indicator == SQL_NULL_DATA)
            return QString();
        const bool cut = indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof piece);
        bytes.append(piece, cut ? qsizetype(sizeof piece) - 1 : qsizetype(indicator));
        if (rc == SQL_SUCCESS || !cut)
            break;
    }
    return QString::fromUtf8(bytes);
}

} // namespace

struct Session::Handles
{
    // Made at the first connect, kept; attempts still running share it.
    std::shared_ptr<odbc::EnvironmentHandle> environment;
    odbc::ConnectionHandle connection; // set while connected
    bool autoCommit = true;
    // A savepoint before each statement, so that a failed one undoes only itself.
    bool statementSavepoints = false;

    // The failure text, or nothing when the environment is ready.
    std::optional<QString> prepareEnvironment()
    {
        if (environment)
            return std::nullopt;
        auto made = std::make_shared<odbc::EnvironmentHandle>(odbc::EnvironmentHandle::allocate(SQL_NULL_HANDLE));
        if (!*made)
            return ownError("HY001", QStringLiteral("无法分配 ODBC 环境."));
        if (!SQL_SUCCEEDED(SQLSetEnvAttr(made->get(), SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
            return odbc::failureText(made->diagnostics());
        environment = std::move(made);
        return std::nullopt;
    }
};

Session::Session(SessionConfig config)
    : m_config(std::move(config))
    , m_handles(std::make_unique<Handles>())
{
}

// Ending the program while connected keeps console work, as disconnect does.
Session::~Session()
{
    if (isConnected())
        disconnect();
}

bool Session::isConnected() const
{
    return bool(m_handles->connection);
}

void Session::useSystemDataSourcesOnly()
{
    qputenv("ODBCSEARCH", "ODBC_SYSTEM_DSN");
}

void Session::succeed(long code)
{
    m_sqlCode = code;
    m_sqlErrText.clear();
}

void Session::fail(const QString &errorText)
{
    m_sqlCode = -1;
    m_sqlErrText = errorText;
}

void Session::connect(const QString &shownName)
{
    if (isConnected()) {
        disconnect();
        if (m_sqlCode != 0)
            return;
    }
    const ConnectTarget target = connectTarget(properties, m_config);
    if (!target.ok())
        return fail(ownError("08001", target.error));
    if (const std::optional<QString> failure = m_handles->prepareEnvironment())
        return fail(*failure);
    auto attempt = std::make_shared<ConnectAttempt>(m_handles->environment, target, properties.autoCommit,
                                                    m_config.loginTimeoutSeconds);
    ConnectAttempt::Outcome outcome;
    if (!m_waiter) {
        outcome = attempt->runHere();
    } else {
        ConnectAttempt::start(attempt);
        if (!m_waiter->wait(*attempt, shownName.isEmpty() ? target.dataSource : shownName)) {
            attempt->abandon();
            return fail(ownError("HY008", QStringLiteral("连接已取消.")));
        }
        outcome = attempt->take();
    }
    if (!outcome.connection)
        return fail(outcome.failure);
    m_handles->autoCommit = properties.autoCommit;
    m_handles->statementSavepoints = !properties.autoCommit && target.statementSavepoints;
    m_handles->connection = std::move(outcome.connection);
    succeed(0);
}

void Session::disconnect()
{
    if (!isConnected())
        return fail(notConnected());
    odbc::ConnectionHandle dbc = std::move(m_handles->connection);
    QList<odbc::Diagnostic> problems;
    if (!m_handles->autoCommit && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_COMMIT))) {
        problems = dbc.diagnostics();
        SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
    }
    if (!SQL_SUCCEEDED(SQLDisconnect(dbc.get())))
        problems += dbc.diagnostics();
    dbc.reset();
    if (problems.isEmpty())
        succeed(0);
    else
        fail(odbc::errorText(problems));
}

void Session::executeImmediate(const QString &statement)
{
    if (!isConnected())
        return fail(notConnected());
    const SQLHDBC dbc = m_handles->connection.get();
    if (m_handles->statementSavepoints)
        run(dbc, QStringLiteral("SAVEPOINT norvix_statement"));
    const Run r = run(dbc, statement);
    if (r.rc == SQL_NO_DATA)
        return succeed(100);
    if (!SQL_SUCCEEDED(r.rc)) {
        if (m_handles->statementSavepoints)
            run(dbc, QStringLiteral("ROLLBACK TO SAVEPOINT norvix_statement"));
        return fail(odbc::failureText(r.problems));
    }
    succeed(0);
}

void Session::selectOneRow(const QString &query, std::initializer_list<QString *> into)
{
    if (!isConnected())
        return fail(notConnected());
    const Run r = run(m_handles->connection.get(), query);
    if (r.rc == SQL_NO_DATA)
        return succeed(100);
    if (!SQL_SUCCEEDED(r.rc))
        return fail(odbc::failureText(r.problems));
    const SQLHSTMT statement = r.statement.get();
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
        return fail(odbc::failureText(r.statement.diagnostics()));
    if (columns == 0)
        return fail(ownError("07005", QStringLiteral("语句没有返回可读取的行.")));
    if (qsizetype(columns) != qsizetype(into.size()))
        return fail(ownError("07002", QStringLiteral("查询返回 %1 列, 而接收变量有 %2 个.")
                                          .arg(QString::number(columns), QString::number(into.size()))));
    SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA)
        return succeed(100);
    if (!SQL_SUCCEEDED(rc))
        return fail(odbc::failureText(r.statement.diagnostics()));
    QStringList values;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        const std::optional<QString> value = readColumn(statement, c);
        if (!value)
            return fail(odbc::failureText(r.statement.diagnostics()));
        values << *value;
    }
    rc = SQLFetch(statement);
    if (SQL_SUCCEEDED(rc))
        return fail(ownError("21000", QStringLiteral("查询返回了多于一行.")));
    if (rc != SQL_NO_DATA)
        return fail(odbc::failureText(r.statement.diagnostics()));
    qsizetype i = 0;
    for (QString *target : into) {
        if (target)
            *target = values.at(i);
        ++i;
    }
    succeed(0);
}

} // namespace platform
