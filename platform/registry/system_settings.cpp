/*
 * Merges an application's system INI files into one map. The folders come from XDG_CONFIG_DIRS; a
 * file must pass onlyRootCanChange before it is opened, and readExactly then parses it into a map
 * of its own. Folder order is precedence, and a file that is refused or cannot be opened is
 * skipped without an error.
 */
#include "platform/registry/system_settings.h"

#include "platform/registry/trust.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace platform {

// Qt's own INI reader would split a value at commas and undo escapes, so a
// password "pa,ss" or a path with a comma would not come back.
bool readExactly(QIODevice &device, QMap<QString, QVariant> &map)
{
    QString section;
    for (const QString &raw : QString::fromUtf8(device.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c". A line with no "="
        // or nothing before it is dropped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // The size test keeps a single quote character from counting as both ends. Trimming came
        // first, so blanks inside the quotes survive.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        const QString key = line.left(equals).trimmed();
        // A key repeated in one file keeps its last value, unlike a key repeated across folders.
        map.insert(section.isEmpty() ? key : section + u'/' + key, value);
    }
    return true;
}

QMap<QString, QVariant> systemSettingsOnlyRootCanChange(const QString &application)
{
    QStringList folders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(u':', Qt::SkipEmptyParts);
    // Relative entries are dropped before the emptiness test, so a variable holding nothing else
    // still falls back to the default.
    folders.removeIf([](const QString &folder) { return !QDir::isAbsolutePath(folder); });
    if (folders.isEmpty())
        folders = {u"/etc/xdg"_s};
    QMap<QString, QVariant> merged;
    for (const QString &folder : folders) {
        const QString path = folder + u"/norvix/"_s + application + u".ini"_s;
        QFile file(path);
        QMap<QString, QVariant> map;
        if (!onlyRootCanChange(path) || !file.open(QIODevice::ReadOnly) || !readExactly(file, map))
            continue;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!merged.contains(it.key())) // an earlier folder wins
                merged.insert(it.key(), it.value());
        }
    }
    return merged;
}

} // namespace platform
