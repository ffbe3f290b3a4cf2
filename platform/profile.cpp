#include "platform/profile.h"

#include "platform/files.h"

namespace platform {
namespace {

// Windows drops one pair of matching quotes around a profile value.
QStringView unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

QString readProfileValue(const QString &file, const QString &section, const QString &key,
                         const QString &defaultValue)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    const QString text = files::readTextFile(file);
    const QStringView wantedSection = QStringView(section).trimmed();
    const QStringView wantedKey = QStringView(key).trimmed();
    bool inSection = false;
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = line.trimmed(); // also takes the CR of CRLF files
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QStringView name = line.sliced(1, (close < 0 ? line.size() : close) - 1).trimmed();
            inSection = name.compare(wantedSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line without '=' has no value; Windows then returns the default.
        if (!inSection || equals < 0)
            continue;
        if (line.first(equals).trimmed().compare(wantedKey, Qt::CaseInsensitive) == 0)
            return unquoted(line.sliced(equals + 1).trimmed()).toString();
    }
    return defaultValue;
}

} // namespace platform
