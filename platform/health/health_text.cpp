/*
 * Turns the results of health checks into JSON and into Chinese text. The JSON keeps the internal
 * layer names and flags, while layersText() and table() translate them through layerName() and
 * state(). Nothing is checked or changed here; the functions only format the Outcome and
 * FileInEffect values they are given.
 */
#include "platform/health/health_text.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

QString layerName(const QString &name)
{
    static const QHash<QString, QString> names{{u"files"_s, u"文件"_s},       {u"driver"_s, u"驱动程序"_s},
                                               {u"local"_s, u"本地文件"_s},   {u"network"_s, u"网络"_s},
                                               {u"connect"_s, u"连接"_s},     {u"probe"_s, u"数据库信息"_s},
                                               {u"firebird"_s, u"数据库 (Firebird 客户端)"_s}};
    // A layer missing from the map appears under its internal name instead of vanishing.
    return names.value(name, name);
}

QString state(bool ok)
{
    return ok ? u"正常"_s : u"失败"_s;
}

} // namespace

QJsonObject toJson(const Outcome &outcome)
{
    QJsonArray checks;
    for (const Check &c : outcome.checks)
        checks.append(QJsonObject{{u"name"_s, c.name}, {u"ok"_s, c.ok}, {u"detail"_s, c.detail}, {u"ms"_s, c.ms}});
    // The key "problem" is present in either case, with null for an outcome that is ok.
    return {{u"kind"_s, outcome.kind == Entry::Kind::DataSource ? u"dsn"_s : u"profile"_s},
            {u"name"_s, outcome.name},
            {u"ours"_s, outcome.ours},
            {u"ok"_s, outcome.ok()},
            {u"problem"_s, outcome.ok() ? QJsonValue(QJsonValue::Null) : QJsonValue(outcome.problem())},
            {u"checks"_s, checks}};
}

QJsonObject toJson(const FileInEffect &file)
{
    return {{u"role"_s, file.role}, {u"path"_s, file.path}, {u"ok"_s, file.ok}, {u"detail"_s, file.detail}};
}

QString layersText(const Outcome &outcome)
{
    QStringList lines;
    for (const Check &c : outcome.checks)
        lines.append(layerName(c.name) + u": "_s + state(c.ok) + u", "_s + c.detail);
    return lines.join(u'\n');
}

QStringList table(const QList<FileInEffect> &files, const QList<Outcome> &outcomes)
{
    // Two tab-separated sections, files and then outcomes, parted by an empty line and closed by a
    // count.
    QStringList lines{u"文件\t状态\t路径\t说明"_s};
    for (const FileInEffect &f : files)
        lines.append(QStringList{f.role, state(f.ok), f.path, f.detail}.join(u'\t'));
    lines.append(QString());
    lines.append(u"状态\t类型\t名称\t归属\t用时\t失败的层: 原因 / 结果"_s);
    int failed = 0;
    for (const Outcome &o : outcomes) {
        qint64 ms = 0;
        for (const Check &c : o.checks)
            ms += c.ms;
        // Relies on every outcome having at least one check.
        const Check &last = o.checks.last();
        failed += o.ok() ? 0 : 1;
        // A layer after the failed one (Firebird's client after a missing driver) says what still works.
        QString result = o.ok() ? last.detail : layerName(o.failed()->name) + u": "_s + o.failed()->detail;
        // Compares addresses, so failed() has to point into o.checks. If "driver" failed and
        // "firebird" ran after it, the row shows both details, joined by "; ".
        if (!o.ok() && &last != o.failed())
            result += u"; "_s + layerName(last.name) + u": "_s + last.detail;
        lines.append(QStringList{state(o.ok()), o.kind == Entry::Kind::DataSource ? u"数据源"_s : u"数据库连接"_s,
                                 o.name, o.ours ? u"本工具"_s : u"其他程序"_s, u"%1 ms"_s.arg(ms),
                                 result}
                         .join(u'\t'));
    }
    // Counts outcomes only: a file that is not ok shows in its own row but does not raise the
    // number of failures.
    lines.append(u"共 %1 项, %2 项失败."_s.arg(outcomes.size()).arg(failed));
    return lines;
}

} // namespace platform::health
