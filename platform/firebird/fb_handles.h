#pragma once

#include <QString>

#include <ibase.h>

// Firebird's C handles, each owned by one object that lets it go.
namespace platform::firebird {

// The status vector of one call.
struct Status
{
    ISC_STATUS_ARRAY vector{};
    ISC_STATUS *get() { return vector; }
    bool failed() const { return vector[0] == 1 && vector[1] != 0; }
};

// The client's own words for a failure, one line each: "SQLSTATE=xxxxx",
// "GDS=<code>", then every message fb_interpret gives.
QString errorText(const Status &status);
// A failure of our own, in the same layout without a GDS code.
QString ownError(const char *state, const QString &message);

class Attachment
{
public:
    Attachment() = default;
    ~Attachment() { reset(); }
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;
    isc_db_handle *get() { return &m_handle; }
    explicit operator bool() const { return m_handle != 0; }
    // Detaches; a transaction still open is rolled back by the server.
    void reset();
    // Detaches; the failure text, empty on success.
    QString detach();

private:
    isc_db_handle m_handle = 0;
};

class Transaction
{
public:
    Transaction() = default;
    ~Transaction() { rollback(); }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    isc_tr_handle *get() { return &m_handle; }
    explicit operator bool() const { return m_handle != 0; }
    // A read-committed writing transaction that waits for locks.
    QString start(Attachment &attachment);
    QString commit();
    QString commitRetaining();
    void rollback();

private:
    isc_tr_handle m_handle = 0;
};

class Statement
{
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    isc_stmt_handle *get() { return &m_handle; }
    QString allocate(Attachment &attachment);

private:
    isc_stmt_handle m_handle = 0;
};

} // namespace platform::firebird
