/*
 * Builds a temporary folder tree with ODBC files, database folders and a small SQLite database,
 * and redirects the process's environment and current folder into it. The writers take paths
 * relative to that tree and work whether or not use() has been called. What use() changes belongs
 * to the whole process and is not put back, so the sandbox must outlive the work measured in it.
 */
#include "bench/bench_sandbox.h"

#include "platform/odbc/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {
namespace {

const QByteArray sqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

} // namespace

Sandbox::Sandbox()
{
    // The folder cwd has to exist before use(), since QDir::setCurrent cannot enter a missing one.
    for (const char *folder : {"odbc", "home", "config", "xdg", "cwd"})
        QDir().mkpath(path(QLatin1String(folder)));
}

void Sandbox::use() const
{
    qputenv("ODBCSYSINI", QFile::encodeName(path(QStringLiteral("odbc"))));
    qputenv("NORVIX_REGISTRY", QFile::encodeName(path(QStringLiteral("registry.reg"))));
    qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("xdg"))));
    // Values inherited from the caller's shell could lead unixODBC to files outside the sandbox.
    for (const char *name : {"ODBCINSTINI", "ODBCINI", "ODBCSEARCH"})
        qunsetenv(name);
    QDir::setCurrent(path(QStringLiteral("cwd")));
}

bool Sandbox::writeFile(const QString &relative, const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    // A failed write returns -1 and a partial one a smaller count, so both compare unequal and
    // give false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool Sandbox::writeDataSources(int count, const QByteArray &last) const
{
    QByteArray ini;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "DSN" + QByteArray::number(i).rightJustified(5, '0');
        ini += "[" + name + "]\nDriver=SQLite3\nDatabase=/srv/norvix/" + name + ".db\nDatabaseName=" + name
               + "\ndbTYPE=DB\nDescription=bench\n\n";
    }
    // The generated part ends in a blank line, so last can begin with its own section header, as
    // the text from probeDatabase() does.
    return writeFile(QStringLiteral("odbc/odbc.ini"), ini + last)
        && writeFile(QStringLiteral("odbc/odbcinst.ini"), "[SQLite3]\nDriver=" + sqliteDriver + "\n");
}

bool Sandbox::writeFolders(int count) const
{
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("DB%1").arg(i, 4, 10, QLatin1Char('0'));
        // Both %1 take the same name: i = 7 writes cwd/DB0007/DB0007.ini, and writeFile() makes
        // the folder on the way.
        if (!writeFile(QStringLiteral("cwd/%1/%1.ini").arg(name), "[System]\nDBTYPE=DB\nDBLOC=1\n"))
            return false;
    }
    return true;
}

QByteArray Sandbox::probeDatabase(const QString &name) const
{
    const QString file = path(QStringLiteral("probe.db"));
    platform::Session session;
    session.properties.dbms = QStringLiteral("ODBC");
    session.properties.autoCommit = true;
    // Naming the driver by its library path needs no entry in odbc.ini or odbcinst.ini, so this
    // can run before either is written.
    session.properties.dbParm = QStringLiteral("ConnectString='DRIVER=%1;Database=%2'")
                                    .arg(QString::fromLatin1(sqliteDriver), file);
    session.connect();
    session.executeImmediate(QStringLiteral("create table sys_sysinfo (db_name varchar(40), db_mdbversion varchar(20))"));
    session.executeImmediate(QStringLiteral("insert into sys_sysinfo values ('PROBE', '9.0.2')"));
    session.disconnect();
    if (session.sqlCode() != 0)
        return {};
    // The section is only returned, and the caller has to put it into odbc.ini. The name given
    // goes into the header and DatabaseName, while the row in the table reads PROBE whatever the
    // name.
    return "[" + name.toUtf8() + "]\nDriver=SQLite3\nDatabase=" + QFile::encodeName(file) + "\nDatabaseName="
           + name.toUtf8() + "\ndbTYPE=DB\n";
}

} // namespace bench
