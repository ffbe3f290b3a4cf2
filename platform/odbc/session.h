#pragma once

#include "platform/waiting.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

namespace platform {

namespace firebird {
class Connection;
} // namespace firebird

struct ConnectTarget;

// Driver names and limits the session needs from the settings.
struct SessionConfig
{
    QString postgresDriver = QStringLiteral("PostgreSQL Unicode");
    QString tdsDriver = QStringLiteral("FreeTDS");
    int loginTimeoutSeconds = 15;
};

// What describes a connection; each keeps its value until set again.
struct SessionProperties
{
    QString dbms; // database interface: "ODBC", "JDBC", "OLE DB", ...
    QString serverName;
    QString database;
    QString logId;
    QString logPass;
    bool autoCommit = false;
    QString dbParm; // connection parameters, e.g. "ConnectString='DSN=x;UID=u;PWD=p'"
};

// The program's database session, over the ODBC driver manager or, for the
// JDBC interface with Firebird's driver, over Firebird's own client: the
// connection target chooses. Result code 0 is success, 100 no row found, -1
// any failure; no error text is made with a password or a connection string
// in it.
// Error text: for each diagnostic record a line "SQLSTATE=xxxxx" and then the
// driver's message (Firebird: a line "GDS=<code>" and the client's messages);
// empty after success.
class Session
{
public:
    explicit Session(SessionConfig config = {});
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SessionProperties properties;

    long sqlCode() const { return m_sqlCode; }
    const QString &sqlErrText() const { return m_sqlErrText; }
    bool isConnected() const;

    // A session that is still connected is disconnected first (as below); if
    // that fails, connect stops there with its failure. shownName (else the
    // data source) is what the waiter shows.
    void connect(const QString &shownName = {});
    // With a waiter, connects and statements run in the driver on a thread of
    // their own while the waiter waits. A connect given up is abandoned; a
    // statement given up is cancelled through the driver and fails as the
    // driver reports it, and the session stays connected, unless the driver
    // does not let go: then the connection goes with the statement. nullptr:
    // everything runs on the calling thread.
    void setWaiter(Waiter *waiter) { m_waiter = waiter; }
    // Commits pending work when automatic commit is off, then closes. Not
    // connected: -1 with SQLSTATE 08003.
    void disconnect();
    // 100 when the driver reports no data, as both the SQLite and PostgreSQL
    // drivers do for an UPDATE or DELETE that touches no row. With autocommit
    // off, a statement that fails undoes only itself, on PostgreSQL too.
    void executeImmediate(const QString &statement);
    // Runs a query that must return exactly one row and stores its columns in
    // order; the targets stay unchanged unless a single row comes back.
    void selectOneRow(const QString &query, std::initializer_list<QString *> into);
    // The database's name and version as the driver reports them
    // (SQL_DBMS_NAME, SQL_DBMS_VER): what any database says of itself.
    void driverDbmsInfo(QString *name, QString *version);

    // Makes data-source look-ups use system data sources only. Call before the
    // first ODBC call of the process.
    static void useSystemDataSourcesOnly();

private:
    struct Handles;
    struct Call;
    // Runs work on the connection, through the waiter when there is one.
    // Returns false, with the failure set, when the connection was given up.
    bool runOnConnection(std::function<void(Call &)> work);
    // Runs a statement's work through the waiter; given up, the statement is
    // cancelled, and when it does not stop the connection is dropped while
    // release keeps what the work needs until it ends.
    bool runCancellable(std::function<void()> work, const std::function<void()> &cancel,
                        std::function<void()> release);
    // The same over Firebird's client (session_firebird.cpp).
    void connectFirebird(const ConnectTarget &target, const QString &shownName);
    void disconnectFirebird();
    void executeFirebird(const QString &statement);
    void selectFirebird(const QString &query, std::initializer_list<QString *> into);
    void storeRow(const QStringList &values, std::initializer_list<QString *> into);
    void succeed(long code);
    void fail(const QString &errorText);

    SessionConfig m_config;
    std::unique_ptr<Handles> m_handles;
    std::shared_ptr<firebird::Connection> m_firebird; // set while connected through Firebird's client
    Waiter *m_waiter = nullptr;
    long m_sqlCode = 0;
    QString m_sqlErrText;
};

} // namespace platform
