/*
 * Copies diagnostic records off ODBC handles, formats them, and frees handles for the Handle
 * template. Another ODBC call on a handle can clear its records, and freeing it ends them, so they
 * must be collected first. The text functions then need only the copied list.
 */
#include "platform/odbc/odbc_handle.h"

#include <QByteArray>
#include <QStringList>

namespace platform::odbc {

namespace {

// Reads record i; the message buffer grows when the driver says it was cut.
bool readRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT i, Diagnostic &out)
{
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    QByteArray message(512, '\0');
    SQLSMALLINT length = 0;
    for (;;) {
        const SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native,
                                           reinterpret_cast<SQLCHAR *>(message.data()),
                                           SQLSMALLINT(message.size()), &length);
        if (!SQL_SUCCEEDED(rc))
            return false;
        // length leaves out the terminator, so a length equal to the buffer size is already a cut.
        // A 700-byte message fails 700 < 512, the buffer grows to 701 and the second read fits;
        // the 32000 cap keeps the size within SQLSMALLINT and ends the loop.
        if (length < message.size() || message.size() >= 32000)
            break;
        message.resize(qMin<qsizetype>(qsizetype(length) + 1, 32000));
    }
    message.truncate(qMin<qsizetype>(length, message.size() - 1));
    out.state = QString::fromLatin1(reinterpret_cast<const char *>(state));
    out.message = QString::fromUtf8(message).trimmed();
    return true;
}

} // namespace

QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QList<Diagnostic> records;
    if (handle == SQL_NULL_HANDLE)
        return records;
    Diagnostic record;
    // Record numbers start at 1, and the first one that cannot be read ends the list.
    for (SQLSMALLINT i = 1; readRecord(type, handle, i, record); ++i)
        records.append(record);
    return records;
}

QString errorText(const QList<Diagnostic> &records)
{
    QStringList lines;
    for (const Diagnostic &d : records)
        lines << QStringLiteral("SQLSTATE=") + d.state << d.message;
    return lines.join(QLatin1Char('\n'));
}

QString failureText(const QList<Diagnostic> &records)
{
    return records.isEmpty() ? errorText({{QStringLiteral("HY000"), QStringLiteral("驱动程序报告了失败, 但没有给出信息.")}})
                             : errorText(records);
}

void freeHandle(SQLSMALLINT type, SQLHANDLE handle)
{
    // SQLDisconnect refuses while a transaction is open, and a connected handle cannot be freed,
    // hence this order. Work to be kept must be committed before, as Session::disconnect does.
    if (type == SQL_HANDLE_DBC) {
        // Harmless when not connected; needed when an open connection is dropped.
        SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
        SQLDisconnect(handle);
    }
    SQLFreeHandle(type, handle);
}

} // namespace platform::odbc
