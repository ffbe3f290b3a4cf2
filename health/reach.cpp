// The local files and the network layers.
#include "health/layers.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

QString valueOf(const Target &target, std::initializer_list<QString> keys)
{
    for (const QString &key : keys)
        for (const auto &[name, value] : target.attributes)
            if (name.compare(key, Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty())
                return value.trimmed();
    return {};
}

// The engine program of a Start value: its first word, or the quoted path.
QString startProgram(const QString &start)
{
    if (start.startsWith(u'"'))
        return start.mid(1, start.indexOf(u'"', 1) - 1);
    return start.section(u' ', 0, 0);
}

// Why path cannot be used as what it is; empty when it can.
QString fileProblem(const QString &path, int access)
{
    const QFileInfo info(path);
    if (!info.exists())
        return u"%1 不存在"_s.arg(path);
    if (!info.isFile())
        return u"%1 不是文件"_s.arg(path);
    if (::access(path.toLocal8Bit().constData(), access) != 0)
        return u"%1 无法%2: %3"_s.arg(path, access & X_OK ? u"执行"_s : u"读取"_s,
                                       QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

struct Server
{
    QString host;
    QString port; // empty: the driver's default is not known
};

QString defaultPort(const QString &library)
{
    const QString file = QFileInfo(library).fileName().toLower();
    if (file.contains(u"psqlodbc"_s))
        return u"5432"_s;
    if (file.contains(u"maodbc"_s) || file.contains(u"myodbc"_s) || file.contains(u"mariadb"_s))
        return u"3306"_s;
    if (file.contains(u"tdsodbc"_s))
        return u"1433"_s;
    if (file.contains(u"fb"_s) || file.contains(u"firebird"_s))
        return u"3050"_s;
    return {};
}

std::optional<Server> serverOf(const Target &target)
{
    // A local socket is no network.
    if (!valueOf(target, {u"Socket"_s}).isEmpty())
        return std::nullopt;
    // FreeTDS's Servername names an entry of freetds.conf, not a host.
    const bool tds = QFileInfo(target.library).fileName().contains(u"tdsodbc"_s);
    QString host = tds ? valueOf(target, {u"Server"_s, u"Host"_s})
                       : valueOf(target, {u"Server"_s, u"Servername"_s, u"Host"_s, u"Hostname"_s});
    QString port = valueOf(target, {u"Port"_s});
    if (host.isEmpty()) {
        // Firebird: "host:path" or "host/port:path"; a bare path is local.
        const QString dbname = valueOf(target, {u"Dbname"_s});
        const qsizetype colon = dbname.indexOf(u':');
        if (colon <= 1 || dbname.startsWith(u'/'))
            return std::nullopt;
        host = dbname.left(colon);
        if (host.contains(u'/')) {
            port = host.section(u'/', 1);
            host = host.section(u'/', 0, 0);
        }
    }
    if (tds && host.contains(u'\\'))
        host = host.section(u'\\', 0, 0); // a named instance
    if (port.isEmpty())
        port = defaultPort(target.library);
    return Server{host, port};
}

// Looks the name up, for the port when one is known; the reason when it
// does not resolve.
QString lookUp(const Server &server, addrinfo **found)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const QByteArray port = server.port.toUtf8();
    const int rc = ::getaddrinfo(server.host.toUtf8().constData(), port.isEmpty() ? nullptr : port.constData(),
                                 &hints, found);
    return rc == 0 ? QString() : u"名称 %1 无法解析: %2"_s.arg(server.host, QString::fromLocal8Bit(::gai_strerror(rc)));
}

// Connects to every address in turn until one takes it or the deadline
// passes; empty on success.
QString tcpProblem(const Server &server, const addrinfo *found, const Deadline &deadline)
{
    const QString &host = server.host;
    const QString &port = server.port;
    QString problem;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        int error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, deadline.remainingMs()) == 1) {
                socklen_t size = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            } else {
                error = ETIMEDOUT;
            }
        }
        ::close(fd);
        if (error == 0) {
            problem.clear();
            break;
        }
        problem = error == ETIMEDOUT ? u"%1 端口 %2 在 %3 秒内没有接受连接"_s.arg(host, port).arg(deadline.seconds)
                                     : u"%1 端口 %2 不接受连接: %3"_s.arg(host, port, QString::fromLocal8Bit(std::strerror(error)));
    }
    return problem;
}

} // namespace

std::optional<Check> localLayer(const Target &target)
{
    QStringList checked;
    for (const QString &key : {u"Database"_s, u"DatabaseFile"_s, u"DBQ"_s, u"Dbname"_s, u"Start"_s}) {
        const bool engine = key == u"Start";
        const QString value = valueOf(target, {key});
        const QString path = engine ? startProgram(value) : value;
        // The loader writes the database's path under more than one key.
        if (!path.startsWith(u'/') || checked.contains(path))
            continue;
        if (const QString problem = fileProblem(path, engine ? R_OK | X_OK : R_OK); !problem.isEmpty())
            return Check{u"local"_s, false, problem, 0};
        checked.append(path);
    }
    if (checked.isEmpty())
        return std::nullopt;
    return Check{u"local"_s, true, checked.join(u", "_s), 0};
}

std::optional<Check> networkLayer(const Target &target, const Deadline &deadline)
{
    const std::optional<Server> server = serverOf(target);
    if (!server)
        return std::nullopt;
    addrinfo *found = nullptr;
    QString problem = lookUp(*server, &found);
    // Without a port, whether the name resolves is all that can be known.
    if (problem.isEmpty() && !server->port.isEmpty())
        problem = tcpProblem(*server, found, deadline);
    if (found)
        ::freeaddrinfo(found);
    if (!problem.isEmpty())
        return Check{u"network"_s, false, problem, 0};
    return Check{u"network"_s, true,
                 server->port.isEmpty() ? u"名称 %1 可解析 (端口未知)"_s.arg(server->host)
                                        : u"%1 端口 %2 接受连接"_s.arg(server->host, server->port),
                 0};
}

} // namespace platform::health
