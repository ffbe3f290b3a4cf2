#include "platform/registry/environment.h"

#include "platform/registry/trust.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

const Trust configFolder{Trust::Target::Folder, true, false, false};

// A file that need not exist yet: its folder, or the nearest folder above
// that exists, where it would be made.
Status fileOfKind(const QString &path, QStringView extension)
{
    if (!path.endsWith(extension))
        return Status::failure(u"不是 %1 文件"_s.arg(extension));
    QString folder = QDir::cleanPath(path);
    do
        folder = QFileInfo(folder).path();
    while (folder != u"/"_s && !QFileInfo::exists(folder));
    if (Status s = checkRootOnly(folder, configFolder); !s)
        return s;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return checkRootOnly(path, {Trust::Target::File, true, false, false});
    return {};
}

Status refused(const char *variable, const QString &path, const Status &why)
{
    return Status::failure(u"以管理员身份运行时不使用环境变量 %1 指定的位置 \"%2\": %3"_s.arg(
        QLatin1String(variable), path, why.reason()));
}

} // namespace

Status checkRootEnvironment()
{
    if (::geteuid() != 0)
        return {};
    const QString sysini = qEnvironmentVariable("ODBCSYSINI");
    const QString odbcinst = qEnvironmentVariable("ODBCINSTINI");
    if (!sysini.isEmpty()) {
        const QDir folder(sysini);
        Status s = checkRootOnly(QDir::cleanPath(sysini), configFolder);
        for (const QString &file : {u"odbc.ini"_s, odbcinst.isEmpty() ? u"odbcinst.ini"_s : QString()})
            if (s && !file.isEmpty())
                s = fileOfKind(folder.filePath(file), u".ini");
        if (!s)
            return refused("ODBCSYSINI", sysini, s);
    }
    if (!odbcinst.isEmpty()) {
        // The driver manager joins it to ODBCSYSINI: a file name, nothing more.
        Status s = odbcinst.contains(u'/') ? Status::failure(u"不是单独的文件名"_s)
                                           : fileOfKind(QDir(sysini.isEmpty() ? u"/etc"_s : sysini).filePath(odbcinst),
                                                        u".ini");
        if (!s)
            return refused("ODBCINSTINI", odbcinst, s);
    }
    const struct
    {
        const char *variable;
        QStringView extension;
    } files[] = {{"ODBCINI", u".ini"}, {"NORVIX_REGISTRY", u".reg"}};
    for (const auto &f : files) {
        const QString value = qEnvironmentVariable(f.variable);
        if (!value.isEmpty())
            if (Status s = fileOfKind(value, f.extension); !s)
                return refused(f.variable, value, s);
    }
    const Trust folder{Trust::Target::Folder, true, true, false};
    for (const char *variable : {"TMPDIR", "XDG_CONFIG_HOME"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            if (Status s = checkRootOnly(QDir::cleanPath(value), folder); !s)
                return refused(variable, value, s);
    }
    for (const QString &value : qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts))
        if (Status s = checkRootOnly(QDir::cleanPath(value), folder); !s)
            return refused("XDG_CONFIG_DIRS", value, s);
    return {};
}

} // namespace platform
