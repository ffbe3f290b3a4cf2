#include "platform/odbc/connect_attempt.h"

#include "platform/odbc/data_sources.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

std::atomic<int> g_running{0};

// Counts the thread as busy for as long as it runs fn.
template <typename Fn>
void runCounted(Fn fn)
{
    ++g_running;
    std::thread([fn = std::move(fn)]() mutable {
        fn();
        --g_running;
    }).detach();
}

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

ConnectAttempt::ConnectAttempt(std::shared_ptr<odbc::EnvironmentHandle> environment, ConnectTarget target,
                               bool autoCommit, int loginTimeoutSeconds)
    : m_environment(std::move(environment))
    , m_target(std::move(target))
    , m_autoCommit(autoCommit)
    , m_loginTimeoutSeconds(loginTimeoutSeconds)
{
}

ConnectAttempt::Outcome ConnectAttempt::connect()
{
    Outcome out;
    odbc::ConnectionHandle dbc = odbc::ConnectionHandle::allocate(m_environment->get());
    if (!dbc) {
        out.failure = odbc::failureText(m_environment->diagnostics());
        return out;
    }
    const auto timeout = SQLULEN(std::max(m_loginTimeoutSeconds, 0));
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0)))
        out.failure = odbc::failureText(dbc.diagnostics());
    else if (const std::optional<QString> failure = open(dbc.get(), m_target))
        out.failure = *failure;
    else if (!m_autoCommit
             && !SQL_SUCCEEDED(SQLSetConnectAttr(dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        out.failure = odbc::failureText(dbc.diagnostics()); // the handle disconnects as it goes
    else
        out.connection = std::move(dbc);
    return out;
}

ConnectAttempt::Outcome ConnectAttempt::runHere()
{
    return connect();
}

void ConnectAttempt::start(const std::shared_ptr<ConnectAttempt> &attempt)
{
    runCounted([attempt] {
        Outcome out = attempt->connect();
        std::function<void()> notify;
        {
            const std::lock_guard lock(attempt->m_mutex);
            attempt->m_finished = true;
            if (attempt->m_abandoned)
                return; // out and its handles end here, on this thread
            attempt->m_outcome = std::move(out);
            notify = std::move(attempt->m_notify);
        }
        if (notify)
            notify();
    });
}

void ConnectAttempt::whenFinished(std::function<void()> notify)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_finished) {
            m_notify = std::move(notify);
            return;
        }
    }
    notify();
}

ConnectAttempt::Outcome ConnectAttempt::take()
{
    const std::lock_guard lock(m_mutex);
    return std::move(m_outcome);
}

void ConnectAttempt::abandon()
{
    Outcome late;
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_notify = nullptr;
        if (!m_finished)
            return;
        late = std::move(m_outcome);
    }
    // Over just now: closing it may still hang in the driver's logout.
    if (late.connection)
        runCounted([late = std::make_shared<Outcome>(std::move(late)), environment = m_environment] {
            late->connection.reset();
        });
}

bool connectsRunning()
{
    return g_running > 0;
}

void endIfConnectsRunning(int code)
{
    if (!connectsRunning())
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace platform
