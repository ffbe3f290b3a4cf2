#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh sandbox for one test case: its own ODBC folder, registry store,
// settings folders and current folder. The environment and the current folder
// are restored when it goes out of scope.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString odbcDir() const { return path(QStringLiteral("odbc")); }
    QString odbcIni() const { return path(QStringLiteral("odbc/odbc.ini")); }
    QString odbcinstIni() const { return path(QStringLiteral("odbc/odbcinst.ini")); }
    QString store() const { return path(QStringLiteral("registry.reg")); }
    QString currentDir() const { return path(QStringLiteral("cwd")); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes bytes to a file below the sandbox, creating folders as needed.
    bool writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;
    // Lets other users reach what is below the sandbox: every folder from the
    // sandbox up that this process owns gets x for others, so that an
    // unprivileged child meets only the rights the test sets on its files.
    bool letOthersThrough() const;

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    QList<QPair<QByteArray, QByteArray>> m_oldEnv;
    void setEnv(const char *name, const QString &value);
};

} // namespace testsupport
