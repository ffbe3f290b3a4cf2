#include "platform/odbc/session.h"

#include "platform/odbc/connection_string.h"
#include "platform/odbc/connect_attempt.h"
#include "platform/odbc/driver_call.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/row_shape.h"

#include <QStringList>

#include <memory>
#include <mutex>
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

// Lets the session's thread cancel the statement that a call is inside.
class Watch
{
public:
    // Whether the statement may start: not once the call was cancelled.
    bool enter(SQLHSTMT statement)
    {
        const std::lock_guard lock(m_mutex);
        m_statement = statement;
        return !m_cancelled;
    }
    // Before the statement's handle is freed.
    void leave()
    {
        const std::lock_guard lock(m_mutex);
        m_statement = nullptr;
    }
    void cancel()
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_statement)
            SQLCancel(m_statement);
    }

private:
    std::mutex m_mutex;
    SQLHSTMT m_statement = nullptr;
    bool m_cancelled = false;
};

// One statement run directly; the handle keeps any result set open.
struct Run
{
    odbc::StatementHandle statement;
    SQLRETURN rc = SQL_ERROR;
    QList<odbc::Diagnostic> problems;
};

// With a watch, the statement can be cancelled until the watch is left.
Run run(SQLHDBC dbc, const QString &text, Watch *watch = nullptr)
{
    Run r;
    r.statement = odbc::StatementHandle::allocate(dbc);
    if (!r.statement) {
        r.problems = odbc::diagnostics(SQL_HANDLE_DBC, dbc);
        return r;
    }
    if (watch && !watch->enter(r.statement.get())) {
        r.problems = {{QStringLiteral("HY008"), QStringLiteral("语句已取消.")}};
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

// What a statement came to, made where the driver ran it.
struct Result
{
    long code = 0; // 0, 100 or -1
    QString errorText; // with -1
    QStringList values; // the row of a single-row query
};

Result failed(const QList<odbc::Diagnostic> &problems)
{
    return {-1, odbc::failureText(problems), {}};
}

Result execute(SQLHDBC dbc, Watch &watch, const QString &statement, bool savepoints)
{
    if (savepoints)
        run(dbc, QStringLiteral("SAVEPOINT norvix_statement"));
    Run r = run(dbc, statement, &watch);
    watch.leave();
    if (r.rc == SQL_NO_DATA)
        return {100, {}, {}};
    if (!SQL_SUCCEEDED(r.rc)) {
        r.statement.reset();
        if (savepoints)
            run(dbc, QStringLiteral("ROLLBACK TO SAVEPOINT norvix_statement"));
        return failed(r.problems);
    }
    return {};
}

// The one row of a query that ran.
Result readRow(const Run &r, qsizetype wanted)
{
    if (r.rc == SQL_NO_DATA)
        return {100, {}, {}};
    if (!SQL_SUCCEEDED(r.rc))
        return failed(r.problems);
    const SQLHSTMT statement = r.statement.get();
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &columns)))
        return failed(r.statement.diagnostics());
    if (const std::optional<QString> wrong = rowShapeFailure(columns, wanted))
        return {-1, *wrong, {}};
    SQLRETURN rc = SQLFetch(statement);
    if (rc == SQL_NO_DATA)
        return {100, {}, {}};
    if (!SQL_SUCCEEDED(rc))
        return failed(r.statement.diagnostics());
    Result row;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        const std::optional<QString> value = readColumn(statement, c);
        if (!value)
            return failed(r.statement.diagnostics());
        row.values << *value;
    }
    rc = SQLFetch(statement);
    if (SQL_SUCCEEDED(rc))
        return {-1, moreThanOneRow(), {}};
    if (rc != SQL_NO_DATA)
        return failed(r.statement.diagnostics());
    return row;
}

} // namespace

// The connection a statement runs on, and the way to cancel it.
struct Session::Call
{
    explicit Call(SQLHDBC connection) : dbc(connection) { }
    SQLHDBC dbc;
    Watch watch;
};

struct Session::Handles
{
    // Made at the first connect, kept; calls still running share it.
    std::shared_ptr<odbc::EnvironmentHandle> environment;
    // Set while connected; a statement given up takes it along.
    std::shared_ptr<odbc::ConnectionHandle> connection;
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
    return m_handles->connection || m_firebird;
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
    if (target.kind == ConnectTarget::Kind::Firebird)
        return connectFirebird(target, shownName);
    if (const std::optional<QString> failure = m_handles->prepareEnvironment())
        return fail(*failure);
    auto outcome = std::make_shared<ConnectOutcome>();
    const auto call = std::make_shared<DriverCall>([outcome, environment = m_handles->environment, target,
                                                    autoCommit = properties.autoCommit,
                                                    timeout = m_config.loginTimeoutSeconds] {
        *outcome = connectTo(environment->get(), target, autoCommit, timeout);
    });
    const QString name = shownName.isEmpty() ? target.dataSource : shownName;
    if (!awaitCall(m_waiter, call, QStringLiteral("正在连接 %1 …").arg(name))) {
        call->abandon([outcome, environment = m_handles->environment] { outcome->connection.reset(); });
        return fail(ownError("HY008", QStringLiteral("连接已取消.")));
    }
    if (!outcome->connection)
        return fail(outcome->failure);
    m_handles->autoCommit = properties.autoCommit;
    m_handles->statementSavepoints = !properties.autoCommit && target.statementSavepoints;
    m_handles->connection = std::make_shared<odbc::ConnectionHandle>(std::move(outcome->connection));
    succeed(0);
}

void Session::disconnect()
{
    if (!isConnected())
        return fail(notConnected());
    if (m_firebird)
        return disconnectFirebird();
    const std::shared_ptr<odbc::ConnectionHandle> dbc = std::move(m_handles->connection);
    QList<odbc::Diagnostic> problems;
    if (!m_handles->autoCommit && !SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc->get(), SQL_COMMIT))) {
        problems = dbc->diagnostics();
        SQLEndTran(SQL_HANDLE_DBC, dbc->get(), SQL_ROLLBACK);
    }
    if (!SQL_SUCCEEDED(SQLDisconnect(dbc->get())))
        problems += dbc->diagnostics();
    dbc->reset();
    if (problems.isEmpty())
        succeed(0);
    else
        fail(odbc::errorText(problems));
}

bool Session::runOnConnection(std::function<void(Call &)> work)
{
    std::shared_ptr<odbc::ConnectionHandle> connection = m_handles->connection;
    auto state = std::make_shared<Call>(connection->get());
    if (runCancellable([connection, state, work = std::move(work)] { work(*state); },
                       [state] { state->watch.cancel(); },
                       [connection, environment = m_handles->environment]() mutable { connection.reset(); }))
        return true;
    m_handles->connection.reset();
    return false;
}

bool Session::runCancellable(std::function<void()> work, const std::function<void()> &cancel,
                             std::function<void()> release)
{
    const auto call = std::make_shared<DriverCall>(std::move(work));
    if (awaitCall(m_waiter, call, QStringLiteral("正在执行 …")))
        return true;
    cancel();
    if (m_waiter->settle(*call))
        return true; // the statement failed as the driver reports a cancel
    // The driver holds on to the statement: the connection goes with it.
    call->abandon(std::move(release));
    fail(ownError("HY008", QStringLiteral("语句已取消, 但是驱动程序没有停止执行; 连接已断开.")));
    return false;
}

void Session::executeImmediate(const QString &statement)
{
    if (!isConnected())
        return fail(notConnected());
    if (m_firebird)
        return executeFirebird(statement);
    auto result = std::make_shared<Result>();
    const bool savepoints = m_handles->statementSavepoints;
    if (!runOnConnection([result, statement, savepoints](Call &call) {
            *result = execute(call.dbc, call.watch, statement, savepoints);
        }))
        return;
    if (result->code == -1)
        return fail(result->errorText);
    succeed(result->code);
}

void Session::selectOneRow(const QString &query, std::initializer_list<QString *> into)
{
    if (!isConnected())
        return fail(notConnected());
    if (m_firebird)
        return selectFirebird(query, into);
    auto result = std::make_shared<Result>();
    const qsizetype wanted = qsizetype(into.size());
    if (!runOnConnection([result, query, wanted](Call &call) {
            const Run r = run(call.dbc, query, &call.watch);
            *result = readRow(r, wanted);
            call.watch.leave();
        }))
        return;
    if (result->code != 0)
        return result->code == 100 ? succeed(100) : fail(result->errorText);
    storeRow(result->values, into);
}

void Session::storeRow(const QStringList &values, std::initializer_list<QString *> into)
{
    qsizetype i = 0;
    for (QString *target : into) {
        if (target)
            *target = values.at(i);
        ++i;
    }
    succeed(0);
}

void Session::driverDbmsInfo(QString *name, QString *version)
{
    if (!isConnected())
        return fail(notConnected());
    auto result = std::make_shared<Result>();
    if (!runOnConnection([result](Call &call) {
            for (const SQLUSMALLINT type : {SQLUSMALLINT(SQL_DBMS_NAME), SQLUSMALLINT(SQL_DBMS_VER)}) {
                char text[512] = {};
                SQLSMALLINT length = 0;
                if (!SQL_SUCCEEDED(SQLGetInfo(call.dbc, type, text, SQLSMALLINT(sizeof text), &length))) {
                    *result = failed(odbc::diagnostics(SQL_HANDLE_DBC, call.dbc));
                    return;
                }
                result->values.append(QString::fromUtf8(text, qstrnlen(text, sizeof text)).trimmed());
            }
        }))
        return;
    if (result->code != 0)
        return fail(result->errorText);
    *name = result->values.at(0);
    *version = result->values.at(1);
    succeed(0);
}

} // namespace platform
