#pragma once

#include <QString>

#include <functional>

namespace platform {

// Work that ends by itself somewhere else: a driver call on a thread of its
// own, a child process.
class Pending
{
public:
    virtual ~Pending() = default;
    // notify runs once the work is over, on any thread (at once when it is
    // over already).
    virtual void whenFinished(std::function<void()> notify) = 0;
};

// How a program waits for work that may take long. A window keeps painting
// and offers to give the work up; without a waiter the caller waits in place.
class Waiter
{
public:
    virtual ~Waiter() = default;
    // Returns true once the work is over, false when the user gave it up.
    // what says what is going on ("正在连接 SALE1 …").
    virtual bool wait(Pending &pending, const QString &what) = 0;
    // After the work was told to stop: waits a moment for it to end, offering
    // nothing. Returns whether it did.
    virtual bool settle(Pending &pending) = 0;
};

} // namespace platform
