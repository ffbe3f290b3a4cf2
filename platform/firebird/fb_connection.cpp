/*
 * Runs SQL over one Firebird attachment: attach builds a parameter buffer, connects and starts a
 * transaction, execute and selectRow each prepare and run one statement in it, and close commits,
 * rolls back what is left and detaches. Both statement calls first enter the caller's Cancel,
 * which remembers the attachment while they run so that another thread can cancel the statement.
 * Failures travel as text, an empty string meaning success; execute and selectRow turn them into
 * code -1, and 100 stands for no row. attach has to load the client library before anything else
 * here calls client().
 */
#include "platform/firebird/fb_connection.h"

#include "platform/firebird/fb_client.h"
#include "platform/firebird/fb_values.h"
#include "platform/registry/trust.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::firebird {

namespace {

// The client takes SIGINT and SIGTERM over at its first attach, after which
// SIGTERM no longer ends the program: the program's own handlers, as they
// were before any attach, are put back after each one.
struct Handlers
{
    struct sigaction interrupt{};
    struct sigaction terminate{};
};

// The handlers are read on the first call only, so that call must come before the first attach.
// Handlers the program wants kept must be installed by then.
const Handlers &programHandlers()
{
    static const Handlers handlers = [] {
        Handlers h;
        sigaction(SIGINT, nullptr, &h.interrupt);
        sigaction(SIGTERM, nullptr, &h.terminate);
        return h;
    }();
    return handlers;
}

void restoreHandlers()
{
    sigaction(SIGINT, &programHandlers().interrupt, nullptr);
    sigaction(SIGTERM, &programHandlers().terminate, nullptr);
}

// Whether only root can have made the database: a file of root's in a folder
// root alone may change, writable at most by root's group too, as the engine
// makes its files (0660), or none at all.
platform::Status rootsDatabase(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return platform::Status::failure(QStringLiteral("不是绝对路径"));
    const QString folder = slash == 0 ? QStringLiteral("/") : path.left(slash);
    // One that is not there only root could make; the engine then says so.
    if (const platform::Status s = platform::checkRootOnly(folder, {platform::Trust::Target::Folder, true, false, false, true}); !s)
        return s;
    struct stat st;
    // lstat looks at a link itself, so a symbolic link fails the regular-file check whatever it
    // points to.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? platform::Status() : platform::Status::failure(QStringLiteral("无法打开"));
    if (!S_ISREG(st.st_mode))
        return platform::Status::failure(QStringLiteral("不是普通文件"));
    // Mode 0660 passes with group root and fails with another group; 0640 passes with either,
    // since the group cannot write.
    if (st.st_uid != 0 || (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != 0))
        return platform::Status::failure(QStringLiteral("不属于 root, 或者 root 以外的用户可以修改它"));
    return {};
}

// A database parameter buffer.
class Parameters
{
public:
    // false when the value is too long for the buffer.
    bool add(char tag, const QByteArray &value)
    {
        // The length goes into a single byte, so 255 is the limit. A refused value leaves the
        // buffer unchanged.
        if (value.size() > 255)
            return false;
        m_bytes += tag;
        m_bytes += char(value.size());
        m_bytes.append(value.constData(), size_t(value.size()));
        return true;
    }
    // Writes the tag, the length 4 and the value with its lowest byte first: 15 becomes 4, 15, 0,
    // 0, 0 after the tag.
    void addNumber(char tag, int value)
    {
        m_bytes += tag;
        m_bytes += char(4);
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes += char((unsigned(value) >> shift) & 0xff);
    }
    const std::string &bytes() const { return m_bytes; }

private:
    std::string m_bytes{char(isc_dpb_version1)};
};

QString cancelled()
{
    return ownError("HY008", QStringLiteral("语句已取消."));
}

Result failed(const QString &text)
{
    return {-1, text};
}

// What kind of statement a prepared one is; 0 when the client cannot say.
int statementType(Statement &statement)
{
    const char items[] = {isc_info_sql_stmt_type};
    char answer[16] = {};
    Status status;
    if (client().isc_dsql_sql_info(status.get(), statement.get(), sizeof items, items, sizeof answer, answer)
        || answer[0] != isc_info_sql_stmt_type)
        return 0;
    // The answer is one item byte, a two-byte length and then the value, which is why the value is
    // read from offset 3.
    const short length = short(client().isc_portable_integer(reinterpret_cast<ISC_UCHAR *>(answer + 1), 2));
    return int(client().isc_portable_integer(reinterpret_cast<ISC_UCHAR *>(answer + 3), length));
}

// The rows that an UPDATE or DELETE touched.
long long touchedRows(Statement &statement, int type)
{
    // The answer wraps a list of counts in an outer item, and each count has the same shape: item
    // byte, two-byte length, value. The scan therefore starts at offset 3 and steps by 3 + length,
    // 7 for a four-byte count. It returns -1 when the count cannot be had, which execute keeps
    // apart from a true 0.
    const char items[] = {isc_info_sql_records};
    char answer[64] = {};
    Status status;
    if (client().isc_dsql_sql_info(status.get(), statement.get(), sizeof items, items, sizeof answer, answer)
        || answer[0] != isc_info_sql_records)
        return -1;
    const char wanted = type == isc_info_sql_stmt_update ? isc_info_req_update_count : isc_info_req_delete_count;
    for (const char *p = answer + 3; p < answer + sizeof answer - 3 && *p != isc_info_end;) {
        const char item = *p;
        const short length = short(client().isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p + 1), 2));
        if (item == wanted)
            return client().isc_portable_integer(reinterpret_cast<const ISC_UCHAR *>(p + 3), length);
        p += 3 + length;
    }
    return -1;
}

// Cancel's entry and exit around one statement's calls.
class Inside
{
public:
    // enter records the attachment even when it refuses, so the destructor calls leave in both
    // cases. Callers declare the guard before their other locals, which are then destroyed while
    // the attachment is still recorded.
    Inside(Cancel &cancel, isc_db_handle *attachment)
        : m_cancel(cancel)
        , m_entered(cancel.enter(attachment))
    {
    }
    ~Inside() { m_cancel.leave(); }
    bool entered() const { return m_entered; }

private:
    Cancel &m_cancel;
    bool m_entered;
};

} // namespace

// m_raised is never reset, so a Cancel that was raised refuses every later statement; a new call
// needs a new object.
bool Cancel::enter(isc_db_handle *attachment)
{
    const std::lock_guard lock(m_mutex);
    m_attachment = attachment;
    return !m_raised;
}

void Cancel::leave()
{
    const std::lock_guard lock(m_mutex);
    m_attachment = nullptr;
}

// The lock is held during the cancel call, so leave waits for it and the statement's call cannot
// return while the attachment is in use here. With no statement inside, only the flag is set, and
// the next enter returns false.
void Cancel::raise()
{
    const std::lock_guard lock(m_mutex);
    m_raised = true;
    if (!m_attachment)
        return;
    Status status;
    client().fb_cancel_operation(status.get(), m_attachment, fb_cancel_raise);
}

std::unique_ptr<Connection> Connection::attach(const AttachSpec &spec, QString *failure)
{
    if (QString missing; !loadClient(&missing)) {
        *failure = ownError("08001", QStringLiteral("无法载入 Firebird 客户端库: %1").arg(missing));
        return nullptr;
    }
    // The engine in a process of root's does as root whatever the database
    // asks of it (its triggers may create shadows and files anywhere).
    if (spec.embedded && ::geteuid() == 0) {
        if (const platform::Status trusted = rootsDatabase(spec.database); !trusted) {
            *failure = ownError("28000", QStringLiteral("以管理员身份不打开数据库文件 %1: %2. 请以该文件所有者的身份检查.")
                                             .arg(spec.database, trusted.reason()));
            return nullptr;
        }
    }
    Parameters dpb;
    // The limit counts UTF-8 bytes, not characters: 100 Chinese characters of three bytes each
    // make 300 and are refused.
    if (!dpb.add(isc_dpb_user_name, spec.user.toUtf8()) || !dpb.add(isc_dpb_password, spec.password.toUtf8())) {
        *failure = ownError("28000", QStringLiteral("登陆用户或密码过长."));
        return nullptr;
    }
    // Has to agree with prepare, which sends statement text as UTF-8; the next parameter says the
    // same of the file name.
    dpb.add(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    dpb.add(isc_dpb_utf8_filename, {});
    // A profile's database is reached through its server only, never opened
    // here; a local file only by the engine in this process (Firebird 4's or
    // 3's, whichever the client library has), never by a server on this host.
    dpb.add(isc_dpb_config, spec.embedded ? QByteArrayLiteral("Providers=Engine13,Engine12") : QByteArrayLiteral("Providers=Remote"));
    if (spec.timeoutSeconds > 0)
        dpb.addNumber(isc_dpb_connect_timeout, spec.timeoutSeconds);

    // Called only to save the handlers before the client replaces them; the result is not needed
    // here.
    programHandlers();
    std::unique_ptr<Connection> connection(new Connection);
    connection->m_autoCommit = spec.autoCommit;
    const QByteArray name = spec.database.toUtf8();
    Status status;
    const ISC_STATUS rc = client().isc_attach_database(status.get(), short(name.size()), name.constData(),
                                              connection->m_attachment.get(), short(dpb.bytes().size()),
                                              dpb.bytes().data());
    // Comes before the result is looked at, so a failed attach also gives the program its handlers
    // back.
    restoreHandlers();
    if (rc) {
        *failure = errorText(status);
        return nullptr;
    }
    if (const QString problem = connection->ensureTransaction(); !problem.isEmpty()) {
        *failure = problem;
        return nullptr;
    }
    return connection;
}

Connection::~Connection() = default;

// Starts a transaction only when none is open. prepare calls this for every statement, so one that
// has ended is replaced before the next statement runs.
QString Connection::ensureTransaction()
{
    return m_transaction ? QString() : m_transaction.start(m_attachment);
}

QString Connection::prepare(Statement &statement, const QString &text, XSQLDA *columns)
{
    if (const QString problem = ensureTransaction(); !problem.isEmpty())
        return problem;
    if (const QString problem = statement.allocate(m_attachment); !problem.isEmpty())
        return problem;
    const QByteArray bytes = text.toUtf8();
    Status status;
    // Length 0 tells the client that the text ends at its null byte, which QByteArray supplies.
    if (client().isc_dsql_prepare(status.get(), m_transaction.get(), statement.get(), 0, bytes.constData(), SQL_DIALECT_V6,
                         columns))
        return errorText(status);
    return {};
}

Result Connection::execute(const QString &text, Cancel &cancel)
{
    const Inside inside(cancel, m_attachment.get());
    if (!inside.entered())
        return failed(cancelled());
    Statement statement;
    if (const QString problem = prepare(statement, text, nullptr); !problem.isEmpty())
        return failed(problem);
    Status status;
    if (client().isc_dsql_execute(status.get(), m_transaction.get(), statement.get(), SQLDA_VERSION1, nullptr))
        return failed(errorText(status));
    const int type = statementType(statement);
    const bool changes = type == isc_info_sql_stmt_update || type == isc_info_sql_stmt_delete;
    // 100 needs a known count of exactly 0. An unknown count, -1, gives code 0, as does any
    // statement other than UPDATE or DELETE.
    const long code = changes && touchedRows(statement, type) == 0 ? 100 : 0;
    if (m_autoCommit && m_transaction)
        if (const QString problem = m_transaction.commitRetaining(); !problem.isEmpty())
            return failed(problem);
    return {code, {}};
}

Row Connection::selectRow(const QString &query, Cancel &cancel)
{
    Row row;
    // Marks the shared row as failed and returns a copy. Columns and values read before the
    // failure stay in it, so callers must check code first.
    const auto fail = [&row](const QString &text) {
        row.code = -1;
        row.errorText = text;
        return row;
    };
    const Inside inside(cancel, m_attachment.get());
    if (!inside.entered())
        return fail(cancelled());
    Statement statement;
    Columns columns;
    if (const QString problem = prepare(statement, query, columns.get()); !problem.isEmpty())
        return fail(problem);
    Status status;
    // The prepare call has already described the columns into the initial space; when that was too
    // small, it is enlarged and they are described again.
    if (columns.needsRoom()) {
        columns.makeRoom();
        if (client().isc_dsql_describe(status.get(), statement.get(), SQLDA_VERSION1, columns.get()))
            return fail(errorText(status));
    }
    row.columns = columns.count();
    // A statement without result columns ends here with code 0, prepared but not executed.
    if (row.columns == 0)
        return row;
    columns.bind();
    if (client().isc_dsql_execute(status.get(), m_transaction.get(), statement.get(), SQLDA_VERSION1, nullptr))
        return fail(errorText(status));
    ISC_STATUS fetched = client().isc_dsql_fetch(status.get(), statement.get(), SQLDA_VERSION1, columns.get());
    if (fetched == 100) {
        row.code = 100;
        return row;
    }
    if (fetched)
        return fail(errorText(status));
    // The values are copied out before the second fetch, which writes into the same column
    // buffers.
    for (int i = 0; i < row.columns; ++i) {
        const std::optional<QString> value = columns.text(i);
        if (!value)
            return fail(ownError("HYC00", QStringLiteral("第 %1 列的类型不能读作文字.").arg(i + 1)));
        row.values << *value;
    }
    // Here 0 means a second row exists and 100 that the first was the only one; anything else
    // fails the whole call.
    fetched = client().isc_dsql_fetch(status.get(), statement.get(), SQLDA_VERSION1, columns.get());
    if (fetched != 0 && fetched != 100)
        return fail(errorText(status));
    row.more = fetched == 0;
    if (m_autoCommit && m_transaction)
        if (const QString problem = m_transaction.commitRetaining(); !problem.isEmpty())
            return fail(problem);
    return row;
}

// The transaction has to be finished before the detach, which Firebird refuses while one is
// active. A failed commit does not stop the later steps; its text and the detach's are joined by a
// line break, and an empty result means both went well.
QString Connection::close()
{
    QStringList problems;
    if (!m_autoCommit && m_transaction)
        if (const QString problem = m_transaction.commit(); !problem.isEmpty())
            problems << problem;
    m_transaction.rollback(); // what a failed commit left; with automatic commit nothing is pending
    if (const QString problem = m_attachment.detach(); !problem.isEmpty())
        problems << problem;
    return problems.join(QLatin1Char('\n'));
}

} // namespace platform::firebird
