#pragma once

#include "platform/odbc/session.h"
#include "platform/registry/ini_document.h"
#include "platform/registry/registry.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Whether a data source or profile works, asked layer by layer so that the
// first layer that fails says where the fault is: the files in effect, the
// driver, the local files, the network, the connect and the probe.
namespace platform::health {

struct Check
{
    QString name; // "files", "driver", "local", "network", "connect", "probe"
    bool ok = false;
    QString detail; // what was found, or why it failed; never a secret
    qint64 ms = 0;
};

// What one data source or profile connects with, as the tools set it for 测试.
struct Entry
{
    enum class Kind { DataSource, Profile };
    Kind kind = Kind::DataSource;
    QString name;
    bool ours = false;
    SessionProperties properties; // the password goes to the child through a pipe only
    SessionConfig config; // its login timeout is the entry's deadline
    bool systemDataSourcesOnly = false; // as the loader connects
    QString probeQuery; // empty: the driver's own name and version of the database
    bool versionFirst = false; // the probe's columns: version, name (else name, version)
    QString probeEmpty; // why an empty name or version fails the probe
    QString problem; // set: the entry fails its files layer with this reason
};

struct Outcome
{
    Entry::Kind kind = Entry::Kind::DataSource;
    QString name;
    bool ours = false;
    // The layers that ran, in order; only the last may fail, but for a
    // Firebird data source's database layer after its failed driver.
    QList<Check> checks;
    // The layer that failed, if one did.
    const Check *failed() const
    {
        const auto it = std::find_if(checks.cbegin(), checks.cend(), [](const Check &c) { return !c.ok; });
        return it == checks.cend() ? nullptr : &*it;
    }
    bool ok() const { return !checks.isEmpty() && !failed(); }
    // The failed layer's reason; empty when all went well.
    QString problem() const { return failed() ? failed()->detail : QString(); }
    // The layers' time together.
    qint64 ms() const
    {
        qint64 sum = 0;
        for (const Check &c : checks)
            sum += c.ms;
        return sum;
    }
};

// One file that the driver manager or the tools read.
struct FileInEffect
{
    QString role; // "odbc.ini", "odbcinst.ini", "user odbc.ini", "machine store"
    QString path;
    bool ok = false; // missing (read as empty) counts as ok
    QString detail;
};

// The files in effect, read once for all entries.
struct Files
{
    QList<FileInEffect> inEffect; // odbc.ini, odbcinst.ini, user odbc.ini, machine store
    std::shared_ptr<const IniDocument> odbcIni; // nothing when missing or broken
    std::shared_ptr<const IniDocument> odbcinstIni;
    const FileInEffect &role(const QString &name) const;
};

// The system odbc.ini and odbcinst.ini, the user's odbc.ini ($ODBCINI, else
// ~/.odbc.ini, which the driver manager reads first outside system mode) and
// the store, each read and parsed as the tools read them. storeUnreadable:
// why the store cannot be read, as the registry says.
Files readFiles(const Registry::Files &files, const std::optional<QString> &storeUnreadable);

struct Options
{
    std::shared_ptr<const Files> files;
    QString probeProgram; // the child that loads libraries and connects
    bool connect = true; // false: stop after the network
};

// The program that runs the checks that may crash or hang: installed beside
// the tools as <prefix>/libexec/norvix-tools/norvix-odbc-probe; a program run
// from its build tree (tests, developers) takes that tree's.
QString probeProgram();

// Checks one entry, stopping at the first layer that fails.
Outcome checkEntry(const Entry &entry, const Options &options);

// What a failure box offers behind 显示详情 when 测试 could not connect: the
// layers before the connect, checked now up to the first that fails, then the
// failed connect with the driver's reason.
QString connectFailureDetails(const Entry &entry, const Registry::Files &files, const QString &driverReason);

// How far checkEntries is: entries done of all, and the one running longest.
struct Progress
{
    int done = 0;
    int total = 0;
    QString longest; // empty when none is running
    qint64 longestMs = 0;
};
using ProgressFn = std::function<void(const Progress &)>;

// Checks every entry at the same time, so that silent servers cost one
// deadline together; the outcomes in the entries' order. progress, when
// given, is called from the calling thread every 200 ms until all are done.
QList<Outcome> checkEntries(const QList<Entry> &entries, const Options &options, const ProgressFn &progress = {});

} // namespace platform::health
