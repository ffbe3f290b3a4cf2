#pragma once

#include "platform/waiting.h"

#include <QString>

#include <functional>

namespace testsupport {

// A TCP socket on 127.0.0.1 on a port the kernel picks. Bound only, the port
// refuses connections; listening, it accepts them and never answers.
class LoopbackSocket
{
public:
    explicit LoopbackSocket(bool listening);
    ~LoopbackSocket();
    LoopbackSocket(const LoopbackSocket &) = delete;
    LoopbackSocket &operator=(const LoopbackSocket &) = delete;

    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Stands for the window: gives the statement up once given() holds, then
// waits for the driver to end it.
class CancellingWaiter : public platform::Waiter
{
public:
    explicit CancellingWaiter(std::function<bool()> given);
    bool wait(platform::Pending &, const QString &what) override;
    bool settle(platform::Pending &pending) override;
    QString shown;

private:
    std::function<bool()> m_given;
};

} // namespace testsupport
