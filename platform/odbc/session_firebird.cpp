// The session's calls when connected through Firebird's own client: the same
// waits, cancels and abandons as over ODBC, with Firebird's connection.
#include "platform/odbc/session.h"

#include "platform/firebird/fb_connection.h"
#include "platform/odbc/connection_string.h"
#include "platform/odbc/driver_call.h"
#include "platform/odbc/row_shape.h"

namespace platform {

namespace {

// The attaching call writes here and the waiting session reads, both through a shared_ptr, so the
// place outlives whichever lets go first.
struct Attached
{
    std::unique_ptr<firebird::Connection> connection;
    QString failure;
};

} // namespace

void Session::connectFirebird(const ConnectTarget &target, const QString &shownName)
{
    firebird::AttachSpec spec;
    spec.database = target.database;
    spec.user = target.user;
    spec.password = target.password;
    spec.timeoutSeconds = m_config.loginTimeoutSeconds;
    spec.autoCommit = properties.autoCommit;
    auto outcome = std::make_shared<Attached>();
    // The call takes its own copies of outcome and spec, since it may still be running after a
    // cancel has made connectFirebird return.
    const auto call = std::make_shared<DriverCall>(
        [outcome, spec] { outcome->connection = firebird::Connection::attach(spec, &outcome->failure); });
    const QString name = shownName.isEmpty() ? target.database : shownName;
    if (!awaitCall(m_waiter, call, QStringLiteral("正在连接 %1 …").arg(name))) {
        // No one is left to take a connection that arrives late, so the cleanup drops it.
        call->abandon([outcome] { outcome->connection.reset(); });
        return fail(firebird::ownError("HY008", QStringLiteral("连接已取消.")));
    }
    if (!outcome->connection)
        return fail(outcome->failure);
    m_firebird = std::move(outcome->connection);
    succeed(0);
}

void Session::disconnectFirebird()
{
    // The member is emptied before close, so the session holds no connection even when close
    // reports problems. m_firebird must be set: it is used without a test.
    const std::shared_ptr<firebird::Connection> connection = std::move(m_firebird);
    const QString problems = connection->close();
    if (problems.isEmpty())
        succeed(0);
    else
        fail(problems);
}

void Session::executeFirebird(const QString &statement)
{
    auto result = std::make_shared<firebird::Result>();
    auto cancel = std::make_shared<firebird::Cancel>();
    // The work holds its own reference to the connection and so keeps it alive while it runs.
    // Resetting m_firebird below therefore does not destroy a connection still in use.
    if (!runCancellable([result, cancel, statement, connection = m_firebird] {
            *result = connection->execute(statement, *cancel);
        },
                        [cancel] { cancel->raise(); }, [connection = m_firebird]() mutable { connection.reset(); })) {
        m_firebird.reset();
        return;
    }
    if (result->code == -1)
        return fail(result->errorText);
    succeed(result->code);
}

void Session::selectFirebird(const QString &query, std::initializer_list<QString *> into)
{
    auto row = std::make_shared<firebird::Row>();
    auto cancel = std::make_shared<firebird::Cancel>();
    if (!runCancellable([row, cancel, query, connection = m_firebird] { *row = connection->selectRow(query, *cancel); },
                        [cancel] { cancel->raise(); }, [connection = m_firebird]() mutable { connection.reset(); })) {
        m_firebird.reset();
        return;
    }
    if (row->code == -1)
        return fail(row->errorText);
    // The shape is judged before the row count, so a query with the wrong number of columns fails
    // even when it finds no row.
    if (const std::optional<QString> wrong = rowShapeFailure(row->columns, qsizetype(into.size())))
        return fail(*wrong);
    if (row->code == 100)
        return succeed(100);
    // Nothing has been stored yet, so a second row fails the call with the into strings unchanged.
    if (row->more)
        return fail(moreThanOneRow());
    storeRow(row->values, into);
}

} // namespace platform
