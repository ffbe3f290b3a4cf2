#include "stowa/parameter_files.h"

#include "platform/files.h"
#include "platform/profile.h"

using namespace Qt::StringLiterals;

namespace stowa {
namespace {

QString readSystemValue(const QString &name, const QString &key, const QString &defaultValue)
{
    // An empty name would make "/.ini", a file at the root of the disk.
    if (name.isEmpty())
        return defaultValue;
    return platform::readProfileValue(parameterFile(name), u"System"_s, key, defaultValue);
}

} // namespace

QString parameterFile(const QString &name)
{
    return name + u'/' + name + ".ini"_L1;
}

QString readDbType(const QString &name)
{
    return readSystemValue(name, u"DBTYPE"_s, QString());
}

QString readDbLoc(const QString &name)
{
    return readSystemValue(name, u"DBLOC"_s, u"0"_s);
}

bool isOfferedUnregistered(const QString &name)
{
    // A missing parameter file reads as DBLOC=0.
    return readDbLoc(name) == "1"_L1;
}

QString readDbEgPath()
{
    return platform::readProfileValue(u"norvix.ini"_s, u"STOWA"_s, u"DBEgPath"_s, QString());
}

} // namespace stowa
