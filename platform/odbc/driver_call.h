#pragma once

#include "platform/waiting.h"

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// Driver work made on the session's thread and run on any thread. A driver
// may hold a call for minutes (a server that accepts and never answers, a
// statement waiting on a lock), so the session's thread can walk away from it:
// what an abandoned call holds is released on the thread that ran it, once
// the driver lets go. The session's thread never touches it again.
class DriverCall : public Pending
{
public:
    explicit DriverCall(std::function<void()> work);

    // Runs the work on a thread of its own.
    static void start(const std::shared_ptr<DriverCall> &call);
    // Runs the work here.
    void runHere();

    // notify runs on the thread that ran the work.
    void whenFinished(std::function<void()> notify) override;
    // The caller gives up: release runs once the work is over, off the
    // caller's thread.
    void abandon(std::function<void()> release);

private:
    std::function<void()> m_work;
    std::mutex m_mutex;
    bool m_finished = false;
    std::function<void()> m_notify;
    std::function<void()> m_release; // set once abandoned
};

// Runs call through the waiter when there is one, else here. Returns true
// once the call is over, false when the user gave it up.
bool awaitCall(Waiter *waiter, const std::shared_ptr<DriverCall> &call, const QString &what);

// Whether a thread is still inside a driver for a call or its clean-up.
bool connectsRunning();

// Ends the process with code at once when a driver still holds a thread, so
// that a stuck connect or statement never outlives the windows; otherwise
// returns.
void endIfConnectsRunning(int code);

} // namespace platform
