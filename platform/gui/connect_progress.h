#pragma once

#include "platform/waiting.h"

#include <chrono>

namespace platform {

// How a window waits for a connect, a statement or the administrator: it
// keeps painting, and after the delay a small modal window says what is going
// on, with "取消" to give it up. settle waits up to grace.
class ConnectProgress : public Waiter
{
public:
    explicit ConnectProgress(std::chrono::milliseconds delay = std::chrono::milliseconds(500),
                             std::chrono::milliseconds grace = std::chrono::seconds(2));

    bool wait(Pending &pending, const QString &what) override;
    bool settle(Pending &pending) override;

private:
    std::chrono::milliseconds m_delay;
    std::chrono::milliseconds m_grace;
};

} // namespace platform
