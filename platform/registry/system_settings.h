#pragma once

#include <QIODevice>
#include <QMap>
#include <QString>
#include <QVariant>

namespace platform {

// A settings INI file read as its administrator wrote it: a value is the text
// after "=", trimmed, without one pair of surrounding quotes; "section/key".
bool readExactly(QIODevice &device, QMap<QString, QVariant> &map);

// The application's system settings files (<dir>/norvix/<application>.ini for
// each folder of XDG_CONFIG_DIRS, else /etc/xdg; an earlier folder wins),
// less those that root alone cannot vouch for: what root may take a program
// or a driver from.
QMap<QString, QVariant> systemSettingsOnlyRootCanChange(const QString &application);

// The loader's Access driver: the system's MDB driver unless its settings say
// otherwise. Root takes it from systemSettingsOnlyRootCanChange only.
inline constexpr QStringView accessDriverPathKey = u"drivers/accessPath";
inline constexpr QStringView accessDriverPathDefault = u"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so";

} // namespace platform
