/*
 * Redirects the process into a temporary folder and back. The constructor makes the folders, then
 * points environment variables and the current folder at them through setEnv, which saves the old
 * values; the destructor puts these back and makes the tree removable. This state belongs to the
 * whole process, so sandboxes that overlap must end in reverse order.
 */
#include "tests/support/sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace testsupport {

Sandbox::Sandbox()
    : m_oldCurrent(QDir::currentPath())
{
    if (!m_dir.isValid())
        return;
    const QDir root(m_dir.path());
    for (const char *sub : {"odbc", "cwd", "config", "xdg", "home"})
        root.mkpath(QString::fromLatin1(sub));
    setEnv("ODBCSYSINI", odbcDir());
    setEnv("NORVIX_REGISTRY", store());
    setEnv("XDG_CONFIG_HOME", path(QStringLiteral("config")));
    setEnv("XDG_CONFIG_DIRS", path(QStringLiteral("xdg")));
    setEnv("HOME", path(QStringLiteral("home")));
    QDir::setCurrent(currentDir());
}

Sandbox::~Sandbox()
{
    // Leaves the folder before m_dir, destroyed after this body, removes it.
    QDir::setCurrent(m_oldCurrent);
    for (const auto &[name, value] : m_oldEnv) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    // Tests take rights away on purpose; give them back so the folder can go.
    QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(m_dir.path(), owner);
    while (it.hasNext()) {
        const QString entry = it.next();
        // setPermissions follows links, so a link could change a file outside the sandbox.
        if (!it.fileInfo().isSymLink())
            QFile::setPermissions(entry, QFile::permissions(entry) | owner);
    }
}

void Sandbox::setEnv(const char *name, const QString &value)
{
    // A null value marks a name that was not set, which the destructor unsets again. Use each name
    // once: values are restored in the order saved, so a second entry would bring back the
    // sandbox's own value.
    m_oldEnv.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value.toLocal8Bit());
}

bool Sandbox::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads like an empty one.
QByteArray Sandbox::readFile(const QString &relative) const
{
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Sandbox::letOthersThrough() const
{
    // Climbs towards the root but stops before /tmp; folders of other owners are passed over
    // without failing.
    for (QDir dir(m_dir.path()); !dir.isRoot() && dir.path() != QLatin1String("/tmp"); dir.cdUp()) {
        if (QFileInfo(dir.path()).ownerId() == ::geteuid()
            && !QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther))
            return false;
    }
    return true;
}

} // namespace testsupport
