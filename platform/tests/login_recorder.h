#pragma once

#include <QList>
#include <QString>

#include <mutex>
#include <thread>

// A stand-in database server on 127.0.0.1 that reads the login a driver
// sends (TDS 7.x or PostgreSQL), records what arrived and hangs up, so the
// driver's connect fails at once.
class LoginRecorder
{
public:
    enum class Protocol { Tds, Postgres };
    struct Login
    {
        QString user;
        QString password;
        QString database;
        friend bool operator==(const Login &, const Login &) = default;
    };

    explicit LoginRecorder(Protocol protocol);
    ~LoginRecorder();
    LoginRecorder(const LoginRecorder &) = delete;
    LoginRecorder &operator=(const LoginRecorder &) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Stops listening; what arrived until then.
    QList<Login> stop();

private:
    void serve();

    Protocol m_protocol;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<Login> m_logins;
};

char *toString(const LoginRecorder::Login &login);
