#pragma once

#include "platform/firebird/fb_handles.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace platform::firebird {

// What to attach to and how.
struct AttachSpec
{
    QString database; // "host/port:path" on a server, or a local file
    QString user;
    QString password;
    int timeoutSeconds = 15; // bounds reaching the server; 0: none
    bool embedded = false; // the engine in this process; else only through a server
    bool autoCommit = false;
};

// What one statement came to.
struct Result
{
    long code = 0; // 0, 100 or -1
    QString errorText; // with -1
};

// The first row of a query, and whether a second followed.
struct Row : Result
{
    int columns = 0;
    QStringList values;
    bool more = false;
};

// Lets another thread cancel the statement that a call is inside.
class Cancel
{
public:
    // Whether the statement may start: not once the call was cancelled.
    bool enter(isc_db_handle *attachment);
    void leave();
    // From any thread.
    void raise();

private:
    std::mutex m_mutex;
    isc_db_handle *m_attachment = nullptr;
    bool m_raised = false;
};

// One attachment with its transaction. With automatic commit off every
// statement runs in one transaction until close commits it; a statement
// that fails undoes only itself, as Firebird's statements are atomic. Calls
// run on one thread at a time.
class Connection
{
public:
    // nullptr with the failure text in failure.
    static std::unique_ptr<Connection> attach(const AttachSpec &spec, QString *failure);
    ~Connection();

    // 100 for an UPDATE or DELETE that touches no row.
    Result execute(const QString &statement, Cancel &cancel);
    // Reads the first row and looks for a second.
    Row selectRow(const QString &query, Cancel &cancel);
    // Commits pending work (automatic commit off), then detaches.
    QString close();

private:
    Connection() = default;
    // The failure text, empty when a transaction is ready.
    QString ensureTransaction();
    // Allocates and prepares text in the transaction, describing its result
    // columns into columns when given; the failure text, empty when ready.
    QString prepare(Statement &statement, const QString &text, XSQLDA *columns);

    Attachment m_attachment;
    Transaction m_transaction;
    bool m_autoCommit = false;
};

} // namespace platform::firebird
