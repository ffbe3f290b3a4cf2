#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace bench {

// A throw-away machine for one figure: its own ODBC files, store, settings,
// home and current folder, as the test sandbox has them.
class Sandbox
{
public:
    Sandbox();

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString odbcIni() const { return path(QStringLiteral("odbc/odbc.ini")); }

    // Points the environment and the current folder here, for the processes
    // started next.
    void use() const;

    // odbc.ini with count data sources as the loader makes them (DSN00000 ...),
    // then the text last; odbcinst.ini with the SQLite driver.
    bool writeDataSources(int count, const QByteArray &last = {}) const;
    // count database folders DB0000 ... in the current folder, each offered
    // by its parameter file.
    bool writeFolders(int count) const;
    // A SQLite database with the table the loader's test reads; its section
    // in odbc.ini, named name.
    QByteArray probeDatabase(const QString &name) const;

    bool writeFile(const QString &relative, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
};

} // namespace bench
