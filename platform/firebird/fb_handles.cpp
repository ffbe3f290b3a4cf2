/*
 * Wraps Firebird handles in objects that release them on destruction, with the calls going through
 * client(). Methods returning a QString give an empty one on success and otherwise the text
 * errorText builds from the status of the failed call. An Attachment has to be open before
 * Transaction::start or Statement::allocate, as both pass its handle on.
 */
#include "platform/firebird/fb_handles.h"

#include "platform/firebird/fb_client.h"

#include <QStringList>

namespace platform::firebird {

QString errorText(const Status &status)
{
    FB_SQLSTATE_STRING state{};
    client().fb_sqlstate(state, status.vector);
    QStringList lines{QStringLiteral("SQLSTATE=") + QLatin1String(state),
                      QStringLiteral("GDS=") + QString::number(status.vector[1])};
    // fb_interpret moves this cursor past each message it writes and returns 0 when none is left,
    // which ends the loop.
    const ISC_STATUS *cursor = status.vector;
    char message[1024];
    while (client().fb_interpret(message, sizeof message, &cursor) > 0)
        lines << QString::fromUtf8(message);
    return lines.join(QLatin1Char('\n'));
}

QString ownError(const char *state, const QString &message)
{
    return QStringLiteral("SQLSTATE=") + QLatin1String(state) + QLatin1Char('\n') + message;
}

void Attachment::reset()
{
    if (!m_handle)
        return;
    Status status;
    client().isc_detach_database(status.get(), &m_handle);
    m_handle = 0;
}

QString Attachment::detach()
{
    Status status;
    if (m_handle && client().isc_detach_database(status.get(), &m_handle)) {
        // The text is taken first; reset then tries once more and clears the handle whatever the
        // outcome, so the destructor has nothing left to detach.
        const QString failure = errorText(status);
        reset();
        return failure;
    }
    m_handle = 0;
    return {};
}

QString Transaction::start(Attachment &attachment)
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                               isc_tpb_wait};
    Status status;
    if (client().isc_start_transaction(status.get(), &m_handle, 1, attachment.get(), short(sizeof tpb), tpb))
        return errorText(status);
    return {};
}

QString Transaction::commit()
{
    Status status;
    // On failure the handle stays set, so the destructor still rolls back. Without a handle there
    // is nothing to commit and the result is success.
    if (m_handle && client().isc_commit_transaction(status.get(), &m_handle))
        return errorText(status);
    m_handle = 0;
    return {};
}

QString Transaction::commitRetaining()
{
    Status status;
    // Retaining keeps the handle valid, so work can go on without another start.
    if (client().isc_commit_retaining(status.get(), &m_handle))
        return errorText(status);
    return {};
}

void Transaction::rollback()
{
    if (!m_handle)
        return;
    Status status;
    if (client().isc_rollback_transaction(status.get(), &m_handle))
        m_handle = 0; // the attachment is gone; the server drops the transaction with it
}

Statement::~Statement()
{
    if (!m_handle)
        return;
    Status status;
    client().isc_dsql_free_statement(status.get(), &m_handle, DSQL_drop);
}

QString Statement::allocate(Attachment &attachment)
{
    Status status;
    if (client().isc_dsql_allocate_statement(status.get(), attachment.get(), &m_handle))
        return errorText(status);
    return {};
}

} // namespace platform::firebird
