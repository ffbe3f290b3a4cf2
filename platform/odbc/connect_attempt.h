#pragma once

#include "platform/odbc/connection_string.h"
#include "platform/odbc/odbc_handle.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// One connect, made on the session's thread and run on any thread. A driver
// may hold a connect for minutes (a server that accepts and never answers),
// so the session's thread can walk away from it: the handles an abandoned
// attempt made stay with the thread that runs it, which frees them when the
// driver lets go. The session's thread never touches them again.
class ConnectAttempt
{
public:
    struct Outcome
    {
        odbc::ConnectionHandle connection; // set when connected
        QString failure; // the error text otherwise
    };

    ConnectAttempt(std::shared_ptr<odbc::EnvironmentHandle> environment, ConnectTarget target, bool autoCommit,
                   int loginTimeoutSeconds);

    // Runs the attempt on a thread of its own.
    static void start(const std::shared_ptr<ConnectAttempt> &attempt);
    // Runs the attempt here and gives its outcome.
    Outcome runHere();

    // notify runs once the attempt is over, on the thread that ran it (at
    // once when it is over already).
    void whenFinished(std::function<void()> notify);
    // After finished: the outcome, now the caller's.
    Outcome take();
    // The caller gives up; the attempt frees what it made off this thread.
    void abandon();

private:
    Outcome connect();

    std::shared_ptr<odbc::EnvironmentHandle> m_environment; // outlives every connection below it
    const ConnectTarget m_target;
    const bool m_autoCommit;
    const int m_loginTimeoutSeconds;

    std::mutex m_mutex;
    bool m_finished = false;
    bool m_abandoned = false;
    Outcome m_outcome;
    std::function<void()> m_notify;
};

// Whether a thread is still inside a driver for an attempt or its clean-up.
bool connectsRunning();

// Ends the process with code at once when a driver still holds a thread, so
// that a stuck connect never outlives the windows; otherwise returns.
void endIfConnectsRunning(int code);

} // namespace platform
