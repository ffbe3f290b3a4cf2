#pragma once

#include "platform/odbc/session.h"

#include <chrono>

namespace platform {

// How a window waits for a connect: it keeps painting, and after the delay a
// small modal window says what is being connected, with "取消" to give it up.
class ConnectProgress : public ConnectWaiter
{
public:
    explicit ConnectProgress(std::chrono::milliseconds delay = std::chrono::milliseconds(500));

    bool wait(ConnectAttempt &attempt, const QString &name) override;

private:
    std::chrono::milliseconds m_delay;
};

} // namespace platform
