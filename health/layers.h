#pragma once

#include "health/health_check.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

// The layers of a check, each a plain function; health_check.cpp runs them in
// order.
namespace platform::health {

// The entry's one deadline, shared by every wait of its layers, so that a
// check never takes longer than its login timeout.
struct Deadline
{
    int seconds = 15;
    QDeadlineTimer timer{seconds * 1000LL};
    int remainingMs() const { return int(std::max<qint64>(0, timer.remainingTime())); }
};

// Where an entry's connect goes: its driver and the values the driver reads.
struct Target
{
    QString dataSource; // the data source connected through, if any
    QString driver; // as written: a driver name or a library path
    QString library; // the library the driver resolves to
    QList<std::pair<QString, QString>> attributes; // login values left out
    bool firebirdClient = false; // through Firebird's own client: no ODBC driver
};

// The files the entry reads can be read, and its data source is in them.
Check filesLayer(const Entry &entry, const Files &files, Target *target);
// The driver resolves to a library that loads, in a child, and exports what
// the driver manager calls.
Check driverLayer(Target &target, const Files &files, const QString &probeProgram, const Deadline &deadline);
// Database files and engine programs named by absolute path; nothing when
// none is named.
std::optional<Check> localLayer(const Target &target);
// The server's name resolves and its port takes a TCP connection; nothing
// for a database without a server.
std::optional<Check> networkLayer(const Target &target, const Deadline &deadline);
// The connect and the probe, in a child that gets the login through a pipe.
QList<Check> connectLayers(const Entry &entry, const QString &probeProgram, const Deadline &deadline);

// A Firebird data source whose ODBC driver failed: the database through
// Firebird's own client, embedded for a local file; nothing for another
// data source (firebird_layer.cpp).
std::optional<Check> firebirdLayer(const Entry &entry, const Target &target, const QString &probeProgram,
                                   const Deadline &deadline);

// What a child of probeProgram wrote, or why it gave no answer.
struct ChildAnswer
{
    QJsonObject answer; // empty when problem is set
    QString problem;
    qint64 ms = 0;
};
// Starts the child with arguments; input goes through a pipe, the only way a
// password reaches it. Ended when the deadline passes.
ChildAnswer runChild(const QString &program, const QStringList &arguments, const QByteArray &input,
                     const Deadline &deadline);

// What the child says of a library: loaded with every entry point, or why not.
Check libraryCheck(const QString &probeProgram, const QString &library, const Deadline &deadline);

// DRIVER={name};KEY=value;KEY={va;lue} read back: the driver and the other
// values, UID and PWD left out.
Target driverStringTarget(const QString &connectionString);

} // namespace platform::health
