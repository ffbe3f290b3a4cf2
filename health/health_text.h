#pragma once

#include "health/health_check.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A check's outcome as people and programs read it.
namespace platform::health {

// {"kind": "dsn"|"profile", "name", "ours", "ok", "problem": reason or null,
//  "checks": [{"name", "ok", "detail", "ms"}]}
QJsonObject toJson(const Outcome &outcome);
// {"role", "path", "ok", "detail"}
QJsonObject toJson(const FileInEffect &file);

// A layer's name as the windows show it: "files" is 文件, "driver" 驱动程序.
QString layerName(const QString &name);

// The layers one to a line, "驱动程序: 失败, <reason>": what a failure box
// offers behind 显示详情.
QString layersText(const Outcome &outcome);

// The columns text takes in a terminal: two for a Chinese character, as
// wcwidth gives them under a UTF-8 locale.
int displayWidth(const QString &text);

// One line per file and per entry, columns aligned by display width: a table
// that is read at a glance.
QStringList table(const QList<FileInEffect> &files, const QList<Outcome> &outcomes);

} // namespace platform::health
