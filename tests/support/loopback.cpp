/*
 * Holds a loopback TCP port for as long as its object lives, and plays a waiter that abandons a
 * call: wait returns false once the condition holds, and settle then blocks until the call reports
 * its end.
 */
#include "tests/support/loopback.h"

#include <QSemaphore>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

LoopbackSocket::LoopbackSocket(bool listening)
    : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto *raw = reinterpret_cast<sockaddr *>(&address);
    // The port bound is 0, so the kernel picks one and getsockname reads it back; if a step fails,
    // port() stays 0.
    if (m_fd >= 0 && ::bind(m_fd, raw, length) == 0 && (!listening || ::listen(m_fd, 4) == 0)
        && ::getsockname(m_fd, raw, &length) == 0)
        m_port = ntohs(address.sin_port);
}

LoopbackSocket::~LoopbackSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

CancellingWaiter::CancellingWaiter(std::function<bool()> given)
    : m_given(std::move(given))
{
}

bool CancellingWaiter::wait(platform::Pending &, const QString &what)
{
    shown = what;
    while (!m_given())
        QThread::yieldCurrentThread();
    return false;
}

bool CancellingWaiter::settle(platform::Pending &pending)
{
    QSemaphore over;
    pending.whenFinished([&over] { over.release(); });
    // A release that came before this line still counts.
    over.acquire();
    return true;
}

} // namespace testsupport
