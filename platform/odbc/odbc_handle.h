#pragma once

#include <QList>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace platform::odbc {

// One diagnostic record of a handle.
struct Diagnostic
{
    QString state;
    QString message;
};

// Every record the driver manager and driver left on a handle, in order.
QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle);

// The error text layout used throughout: per record a line "SQLSTATE=xxxxx"
// followed by the message, records one after another.
QString errorText(const QList<Diagnostic> &records);

// errorText of the records, or a text of our own when the driver gave none.
QString failureText(const QList<Diagnostic> &records);

// Frees a handle; a connection is rolled back and disconnected first, so a
// handle that goes out of scope never leaks an open connection.
void freeHandle(SQLSMALLINT type, SQLHANDLE handle);

// Owns one ODBC handle of the given type.
template <SQLSMALLINT Type>
class Handle
{
public:
    Handle() = default;
    ~Handle() { reset(); }
    Handle(Handle &&other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    {
    }
    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    // Allocates below parent (SQL_NULL_HANDLE for an environment). On failure
    // the result is empty and the reason is on the parent's diagnostics.
    static Handle allocate(SQLHANDLE parent)
    {
        Handle h;
        if (!SQL_SUCCEEDED(SQLAllocHandle(Type, parent, &h.m_handle)))
            h.m_handle = nullptr;
        return h;
    }

    SQLHANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    QList<Diagnostic> diagnostics() const { return odbc::diagnostics(Type, m_handle); }

    void reset()
    {
        if (m_handle)
            freeHandle(Type, std::exchange(m_handle, nullptr));
    }

private:
    SQLHANDLE m_handle = nullptr;
};

using EnvironmentHandle = Handle<SQL_HANDLE_ENV>;
using ConnectionHandle = Handle<SQL_HANDLE_DBC>;
using StatementHandle = Handle<SQL_HANDLE_STMT>;

} // namespace platform::odbc
