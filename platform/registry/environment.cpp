#include "platform/registry/environment.h"

#include "platform/registry/registry.h"
#include "platform/registry/trust.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace platform {
namespace {

// A file root writes, checked as the registry will name it: it need not
// exist yet when only root could make it.
Status fileOfKind(const QString &path, QStringView extension)
{
    if (!path.endsWith(extension))
        return Status::failure(u"不是 %1 文件"_s.arg(extension));
    return checkRootOnly(path, {Trust::Target::File, true, false, false, true});
}

Status refused(const char *variable, const QString &path, const Status &why)
{
    return Status::failure(u"以管理员身份运行时不使用环境变量 %1 指定的位置 \"%2\": %3"_s.arg(
        QLatin1String(variable), path, why.reason()));
}

// A folder root reads settings from or makes temporary files in; one that
// does not exist is not read. A relative one is not the folder looked at here
// once the current folder changes (--folder, the product folder).
Status folderToRead(const QString &path, bool mayBeMissing)
{
    struct stat st;
    if (mayBeMissing && path.startsWith(u'/') && ::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
        return {};
    return checkRootOnly(path, {Trust::Target::Folder, true, true, false});
}

} // namespace

Status checkRootEnvironment()
{
    if (::geteuid() != 0)
        return {};
    // The very names the registry will open.
    const Registry::Files files = Registry::Files::fromEnvironment();
    const QString sysini = qEnvironmentVariable("ODBCSYSINI");
    const QString odbcinst = qEnvironmentVariable("ODBCINSTINI");
    if (!sysini.isEmpty()) {
        Status s = checkRootOnly(sysini, {Trust::Target::Folder, true, false, false, true});
        if (s)
            s = fileOfKind(files.odbcIni, u".ini");
        if (s && odbcinst.isEmpty())
            s = fileOfKind(files.odbcinstIni, u".ini");
        if (!s)
            return refused("ODBCSYSINI", sysini, s);
    }
    if (!odbcinst.isEmpty()) {
        // The driver manager joins it to ODBCSYSINI: a file name, nothing more.
        const Status s = odbcinst.contains(u'/') ? Status::failure(u"不是单独的文件名"_s)
                                                 : fileOfKind(files.odbcinstIni, u".ini");
        if (!s)
            return refused("ODBCINSTINI", odbcinst, s);
    }
    if (const QString odbcini = qEnvironmentVariable("ODBCINI"); !odbcini.isEmpty())
        if (Status s = fileOfKind(odbcini, u".ini"); !s)
            return refused("ODBCINI", odbcini, s);
    if (!qEnvironmentVariable("NORVIX_REGISTRY").isEmpty())
        if (Status s = fileOfKind(files.store, u".reg"); !s)
            return refused("NORVIX_REGISTRY", files.store, s);
    // Folders root reads from or makes files in, as the programs and the
    // libraries they load take them from the environment. The home holds
    // root's own data sources when ODBCINI is not set and the drivers' own
    // files (.freetds.conf, .pgpass, .my.cnf).
    enum class Kind
    {
        Temporary, // new files only, made so that no one else's is taken
        Settings, // one that is missing is not read
        Read, // read from: only root may ever have put anything there
    };
    const struct
    {
        const char *variable;
        Kind kind;
        bool list = false;
    } folders[] = {{"HOME", Kind::Read},
                   {"TMPDIR", Kind::Temporary},
                   {"XDG_CONFIG_HOME", Kind::Settings},
                   {"XDG_CONFIG_DIRS", Kind::Settings, true}};
    for (const auto &f : folders) {
        const QString value = qEnvironmentVariable(f.variable);
        for (const QString &folder : f.list ? value.split(u':', Qt::SkipEmptyParts) : QStringList{value}) {
            if (folder.isEmpty())
                continue;
            const Status s = f.kind == Kind::Read
                ? checkRootOnly(folder, {Trust::Target::Folder, true, false, false, true})
                : folderToRead(folder, f.kind == Kind::Settings);
            if (!s)
                return refused(f.variable, folder, s);
        }
    }
    return {};
}

} // namespace platform
