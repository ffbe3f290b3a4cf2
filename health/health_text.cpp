/*
 * Turns outcomes and file records into JSON, into the lines of a details box and into a terminal
 * table. The table is built as rows of cells, which aligned() pads by displayWidth, since a
 * Chinese character fills two columns but is one QChar or two. layerName and fileRoleName supply
 * the shown names, while the JSON keeps the internal ones for programs to match on.
 */
#include "health/health_text.h"

#include <QJsonArray>

#include <cwchar>
#include <langinfo.h>
#include <locale.h>

using namespace Qt::StringLiterals;

namespace platform::health {
namespace {

QString state(bool ok)
{
    return ok ? u"正常"_s : u"失败"_s;
}

QString fileRoleName(const QString &role)
{
    static const QHash<QString, QString> names{{u"odbc.ini"_s, u"数据源文件"_s},
                                               {u"odbcinst.ini"_s, u"驱动程序文件"_s},
                                               {u"user odbc.ini"_s, u"用户数据源文件"_s},
                                               {u"machine store"_s, u"注册表"_s}};
    // An unknown role is shown as it is, so a new one appears untranslated rather than blank.
    return names.value(role, role);
}

// Rows whose columns line up in a terminal, two spaces apart; the last
// column is not padded.
QStringList aligned(const QList<QStringList> &rows)
{
    QList<int> widths;
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i + 1 < row.size(); ++i) {
            // The column index rises by one at a time, so a single append is enough to reach it,
            // also when a later row is longer than those before.
            if (widths.size() <= i)
                widths.append(0);
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    QStringList lines;
    for (const QStringList &row : rows) {
        QString line;
        // In a column 4 wide, 文件 (width 4) gets 2 spaces and "ab" (width 2) gets 4, so the next
        // column starts at 6 in both rows.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i] + QString(widths[i] - displayWidth(row[i]) + 2, u' ') : row[i];
        lines.append(line);
    }
    return lines;
}

} // namespace

QString layerName(const QString &name)
{
    static const QHash<QString, QString> names{{u"files"_s, u"文件"_s},       {u"driver"_s, u"驱动程序"_s},
                                               {u"local"_s, u"本地文件"_s},   {u"network"_s, u"网络"_s},
                                               {u"connect"_s, u"连接"_s},     {u"probe"_s, u"数据库信息"_s},
                                               {u"firebird"_s, u"数据库 (Firebird 客户端)"_s}};
    return names.value(name, name);
}

int displayWidth(const QString &text)
{
    // Measured under a UTF-8 locale whatever the caller's is: what is
    // written out is UTF-8.
    static const locale_t utf8 = qstrcmp(::nl_langinfo(CODESET), "UTF-8") == 0
        ? locale_t(nullptr)
        : ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    // uselocale changes the calling thread only, so checks on other threads keep their locale.
    // utf8 is null when the locale was already UTF-8 or C.UTF-8 could not be made; the width is
    // then measured under the current one.
    const locale_t previous = utf8 ? ::uselocale(utf8) : nullptr;
    int width = 0;
    for (const char32_t c : text.toUcs4())
        width += std::max(0, ::wcwidth(wchar_t(c)));
    if (previous)
        ::uselocale(previous);
    return width;
}

QJsonObject toJson(const Outcome &outcome)
{
    // Each layer's own result is kept, so a reader can see what passed before the failure. An
    // outcome with no checks is not ok, yet its problem is an empty string, not null.
    QJsonArray checks;
    for (const Check &c : outcome.checks)
        checks.append(QJsonObject{{u"name"_s, c.name}, {u"ok"_s, c.ok}, {u"detail"_s, c.detail}, {u"ms"_s, c.ms}});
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
    // The detail follows for layers that passed too, so the text shows what was found on the way
    // to the failure.
    for (const Check &c : outcome.checks)
        lines.append(layerName(c.name) + u": "_s + state(c.ok) + u", "_s + c.detail);
    return lines.join(u'\n');
}

QStringList table(const QList<FileInEffect> &files, const QList<Outcome> &outcomes)
{
    QList<QStringList> fileRows{{u"文件"_s, u"状态"_s, u"路径"_s, u"说明"_s}};
    for (const FileInEffect &f : files)
        fileRows.append({fileRoleName(f.role), state(f.ok), f.path, f.detail});
    QList<QStringList> entryRows{{u"状态"_s, u"类型"_s, u"名称"_s, u"归属"_s, u"用时"_s, u"失败的层: 原因 / 结果"_s}};
    int failed = 0;
    for (const Outcome &o : outcomes) {
        // Needs at least one check in each outcome; checkEntry always records the files layer.
        const Check &last = o.checks.last();
        failed += o.ok() ? 0 : 1;
        // A layer after the failed one (Firebird's client after a missing driver) says what still works.
        QString result = o.ok() ? last.detail : layerName(o.failed()->name) + u": "_s + o.failed()->detail;
        // Compares addresses, not contents: both point into o.checks, so they differ only when a
        // layer ran after the failed one. A failed driver followed by a Firebird answer then shows
        // both, separated by "; ".
        if (!o.ok() && &last != o.failed())
            result += u"; "_s + layerName(last.name) + u": "_s + last.detail;
        entryRows.append({state(o.ok()), o.kind == Entry::Kind::DataSource ? u"数据源"_s : u"数据库连接"_s, o.name,
                          o.ours ? u"本工具"_s : u"其他程序"_s, u"%1 ms"_s.arg(o.ms()), result});
    }
    QStringList lines = aligned(fileRows);
    lines.append(QString());
    lines += aligned(entryRows);
    lines.append(u"共 %1 项, %2 项失败."_s.arg(outcomes.size()).arg(failed));
    return lines;
}

} // namespace platform::health
