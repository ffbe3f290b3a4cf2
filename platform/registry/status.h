#pragma once

#include <QString>

namespace platform {

// Outcome of an operation that writes: success, or a failure with a reason the
// user can read.
class Status
{
public:
    Status() = default;
    static Status failure(QString reason)
    {
        Status s;
        s.m_ok = false;
        s.m_reason = std::move(reason);
        return s;
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString &reason() const { return m_reason; }

private:
    bool m_ok = true;
    QString m_reason;
};

} // namespace platform
