/*
 * Plays the server's side of a login just far enough to read user, password and database, then
 * closes the connection. The constructor opens a loopback socket and starts a thread in serve(),
 * which takes one connection at a time and passes it to tdsLogin() or postgresLogin(). Both read
 * whole messages through readExactly() and return nothing when a step fails. The thread and the
 * caller of stop() share m_logins under m_mutex, and stop() joins the thread before it copies the
 * list.
 */
#include "login_recorder.h"

#include <QTest>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

// A stream socket may deliver fewer bytes than asked for, hence the loop. End of stream and errors
// both count as failure; size 0 succeeds without reading.
bool readExactly(int fd, QByteArray &into, qsizetype size)
{
    into.resize(size);
    for (qsizetype got = 0; got < size;) {
        const ssize_t n = ::read(fd, into.data() + got, size_t(size - got));
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

// One TDS packet: its type and body.
std::optional<std::pair<char, QByteArray>> tdsPacket(int fd)
{
    QByteArray header, body;
    if (!readExactly(fd, header, 8))
        return std::nullopt;
    // The big-endian length counts the 8 header bytes as well: 34 means a body of 26 bytes, and 8
    // an empty one.
    const int length = qFromBigEndian<quint16>(header.constData() + 2);
    if (length < 8 || !readExactly(fd, body, length - 8))
        return std::nullopt;
    return std::pair(header.at(0), body);
}

// At position at stand a byte offset from the start of the body and a length in UTF-16 units, so 3
// characters take 6 bytes.
QString login7Field(const QByteArray &body, int at, bool password = false)
{
    const int offset = qFromLittleEndian<quint16>(body.constData() + at);
    const int chars = qFromLittleEndian<quint16>(body.constData() + at + 2);
    QByteArray raw = body.mid(offset, chars * 2);
    if (password) // each byte nibble-swapped, then xor 0xA5
        for (char &c : raw) {
            // Undone in reverse order, xor first: 0x92 becomes 0x37, then 0x73, the letter s.
            const auto b = quint8(quint8(c) ^ 0xA5);
            c = char(quint8((b << 4) | (b >> 4)));
        }
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), chars);
}

std::optional<LoginRecorder::Login> tdsLogin(int fd)
{
    auto packet = tdsPacket(fd);
    if (packet && packet->first == 0x12) { // pre-login: answer "no encryption"
        static const char answer[] = {4, 1, 0, 26, 0, 0, 1, 0, 0, 0, 11, 0, 6, 1, 0, 17, 0, 1, char(0xff),
                                      9, 0, 0, 0, 0, 0, 2};
        if (::write(fd, answer, sizeof answer) != ssize_t(sizeof answer))
            return std::nullopt;
        // The driver sends its login only after this answer. One that skips the pre-login has its
        // login in packet already.
        packet = tdsPacket(fd);
    }
    if (!packet || packet->first != 0x10)
        return std::nullopt;
    const QByteArray &body = packet->second;
    return LoginRecorder::Login{login7Field(body, 40), login7Field(body, 44, true), login7Field(body, 68)};
}

// Messages after the startup begin with a type byte, which the length leaves out; the length does
// count its own 4 bytes, so 4 means an empty body.
std::optional<QByteArray> postgresMessage(int fd, bool typed)
{
    QByteArray head, body;
    if (!readExactly(fd, head, typed ? 5 : 4))
        return std::nullopt;
    const qint32 length = qFromBigEndian<qint32>(head.constData() + (typed ? 1 : 0));
    if (length < 4 || !readExactly(fd, body, length - 4))
        return std::nullopt;
    return body;
}

std::optional<LoginRecorder::Login> postgresLogin(int fd)
{
    std::optional<QByteArray> startup = postgresMessage(fd, false);
    if (startup && qFromBigEndian<qint32>(startup->constData()) == 80877103) { // SSL request: no
        if (::write(fd, "N", 1) != 1)
            return std::nullopt;
        // After the refusal the driver sends its real startup message on the same connection.
        startup = postgresMessage(fd, false);
    }
    if (!startup)
        return std::nullopt;
    LoginRecorder::Login login;
    // After the 4-byte code come names and values in turn, each ended by a zero byte: user, sa,
    // database, erp. The empty parts at the end match neither name.
    const QList<QByteArray> parts = startup->mid(4).split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i) == "user")
            login.user = QString::fromUtf8(parts.at(i + 1));
        else if (parts.at(i) == "database")
            login.database = QString::fromUtf8(parts.at(i + 1));
    }
    // Asks for the password as plain text; a driver sends no password until the server requests
    // one.
    static const char cleartext[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
    if (::write(fd, cleartext, sizeof cleartext) != ssize_t(sizeof cleartext))
        return std::nullopt;
    const std::optional<QByteArray> password = postgresMessage(fd, true);
    if (!password)
        return std::nullopt;
    login.password = QString::fromUtf8(password->left(password->indexOf('\0')));
    return login;
}

} // namespace

// Port 0 lets the system pick a free port, which getsockname() then reports. If a step fails,
// m_port stays 0, no thread starts and isListening() is false.
LoginRecorder::LoginRecorder(Protocol protocol)
    : m_protocol(protocol)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) != 0
        || ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoginRecorder::~LoginRecorder()
{
    // The thread must be joined before the listener closes, because serve() still uses the
    // descriptor.
    stop();
    if (m_listener >= 0)
        ::close(m_listener);
}

void LoginRecorder::serve()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return; // stop() shut the listener down
        const std::optional<Login> login = m_protocol == Protocol::Tds ? tdsLogin(fd) : postgresLogin(fd);
        ::close(fd);
        const std::lock_guard lock(m_mutex);
        // A failed login is recorded too, so a test can tell a garbled connection from none at
        // all.
        m_logins.append(login.value_or(Login{QStringLiteral("(unreadable login)"), {}, {}}));
    }
}

// shutdown() wakes the blocked accept4(), and join() also waits for a login still being read. A
// second call finds no thread to join and returns the same list.
QList<LoginRecorder::Login> LoginRecorder::stop()
{
    if (m_thread.joinable()) {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
    }
    const std::lock_guard lock(m_mutex);
    return m_logins;
}

// Lets QCOMPARE print the three fields when two logins differ. Qt Test takes ownership of the
// returned text and frees it.
char *toString(const LoginRecorder::Login &login)
{
    return QTest::toString(QStringLiteral("user \"%1\", password \"%2\", database \"%3\"")
                               .arg(login.user, login.password, login.database));
}
