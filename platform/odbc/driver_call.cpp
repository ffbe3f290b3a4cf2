#include "platform/odbc/driver_call.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

std::atomic<int> g_running{0};

// Counts the thread as busy for as long as it runs fn.
template <typename Fn>
void runCounted(Fn fn)
{
    ++g_running;
    std::thread([fn = std::move(fn)]() mutable {
        fn();
        --g_running;
    }).detach();
}

} // namespace

DriverCall::DriverCall(std::function<void()> work)
    : m_work(std::move(work))
{
}

void DriverCall::runHere()
{
    m_work();
    m_work = nullptr;
    const std::lock_guard lock(m_mutex);
    m_finished = true;
}

void DriverCall::start(const std::shared_ptr<DriverCall> &call)
{
    runCounted([call] {
        call->m_work();
        call->m_work = nullptr; // what it holds ends on this thread
        std::function<void()> notify;
        std::function<void()> release;
        {
            const std::lock_guard lock(call->m_mutex);
            call->m_finished = true;
            notify = std::move(call->m_notify);
            release = std::move(call->m_release);
        }
        if (release)
            release(); // abandoned: what the work holds ends here, on this thread
        else if (notify)
            notify();
    });
}

void DriverCall::whenFinished(std::function<void()> notify)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_finished) {
            m_notify = std::move(notify);
            return;
        }
    }
    notify();
}

void DriverCall::abandon(std::function<void()> release)
{
    {
        const std::lock_guard lock(m_mutex);
        m_notify = nullptr;
        if (!m_finished) {
            m_release = std::move(release);
            return;
        }
    }
    // Over just now: closing what it made may still hang in the driver.
    runCounted(std::move(release));
}

bool awaitCall(Waiter *waiter, const std::shared_ptr<DriverCall> &call, const QString &what)
{
    if (!waiter) {
        call->runHere();
        return true;
    }
    DriverCall::start(call);
    return waiter->wait(*call, what);
}

bool connectsRunning()
{
    return g_running > 0;
}

void endIfConnectsRunning(int code)
{
    if (!connectsRunning())
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace platform
