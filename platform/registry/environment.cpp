#include "platform/registry/environment.h"

#include "platform/registry/trust.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace platform {
namespace {

enum class Kind { File, Folder };

// What does not exist yet is as safe as the folder it would be made in.
bool trusted(const QString &path, Kind kind)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    QString existing = QDir::cleanPath(path);
    while (!QFileInfo::exists(existing)) {
        existing = QFileInfo(existing).absolutePath();
        kind = Kind::Folder;
    }
    return kind == Kind::File ? onlyRootCanChange(existing) : onlyRootCanChangeFolder(existing);
}

Status refused(const char *variable, const QString &path)
{
    return Status::failure(QStringLiteral("以管理员身份运行时不使用环境变量 %1 指定的位置 \"%2\": "
                                          "它或它上面的文件夹不属于 root, 或者其他用户可以修改")
                               .arg(QLatin1String(variable), path));
}

} // namespace

Status checkRootEnvironment()
{
    if (::geteuid() != 0)
        return {};
    struct Location
    {
        const char *variable;
        Kind kind;
    };
    const Location locations[] = {{"ODBCINI", Kind::File},        {"ODBCSYSINI", Kind::Folder},
                                  {"NORVIX_REGISTRY", Kind::File}, {"TMPDIR", Kind::Folder},
                                  {"XDG_CONFIG_HOME", Kind::Folder}};
    for (const Location &l : locations) {
        const QString value = qEnvironmentVariable(l.variable);
        if (!value.isEmpty() && !trusted(value, l.kind))
            return refused(l.variable, value);
    }
    const QString odbcinst = qEnvironmentVariable("ODBCINSTINI");
    if (!odbcinst.isEmpty()) {
        const QString path = QDir(qEnvironmentVariable("ODBCSYSINI", QStringLiteral("/etc"))).filePath(odbcinst);
        if (!trusted(path, Kind::File))
            return refused("ODBCINSTINI", odbcinst);
    }
    for (const QString &folder : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!trusted(folder, Kind::Folder))
            return refused("XDG_CONFIG_DIRS", folder);
    return {};
}

} // namespace platform
