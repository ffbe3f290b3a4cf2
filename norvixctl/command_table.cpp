/*
 * Holds the tables that describe the command line and answers questions about them for parsing,
 * usage text and completion. Groups are not stored: "dsn" is a group because commands begin with
 * that word, and a level is matched against each command's words split at the space. Commands
 * refer to options by name, so a name in a command's row needs a row in the option table, or the
 * usage text would dereference a null pointer. Row order is the order in which usage and
 * completion list things.
 */
#include "norvixctl/command_table.h"

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

// An empty second field makes a switch; otherwise completion treats the next word as the option's
// value. run goes through this order, so it decides which of several unfitting options is named.
const Option optionTable[] = {
    {u"name"_s, u"NAME"_s, u"数据源的名称, 代替文件名"_s},
    {u"replace"_s, {}, u"窗口会询问之处回答是: 替换值不同的或其他程序的数据源"_s},
    {u"dry-run"_s, {}, u"照常检查和比较, 只说将改变什么, 不写入"_s},
    {u"prune"_s, {}, u"也删除文件中没有的已存数据库连接"_s},
    {u"force"_s, {}, u"标准输出是终端时也导出"_s},
    {u"json"_s, {}, u"在标准输出上输出一个 JSON 对象"_s},
    {u"folder"_s, u"DIR"_s, u"产品文件夹: 引擎和驱动程序文件, 数据库文件夹"_s},
    {u"ours"_s, {}, u"只检查本工具的数据源和数据库连接"_s},
    {u"timeout"_s, u"SECONDS"_s, u"这次检查的期限, 1 到 600 秒"_s},
    {u"format"_s, u"FORMAT"_s, u"table, nagios (监控插件) 或 prometheus (文本文件收集器)"_s},
    {u"warning"_s, u"SECONDS"_s, u"nagios: 有一项用时超过此秒数则为 WARNING"_s},
    {u"output"_s, u"FILE"_s, u"prometheus: 原子地写入此文件, 而不是标准输出"_s},
    {u"help"_s, {}, u"显示此用法"_s},
    {u"version"_s, {}, u"显示程序名称和版本"_s},
};

// optionsOf appends these to every command's own options, so they come last in its option list.
const QStringList common{u"json"_s, u"folder"_s, u"help"_s};

using A = Command::Argument;
// Words are separated by exactly one space, as findCommand compares them with a joined level. run
// and the completion's namesFor also test for the beginnings dsn and profile, so renaming a group
// means changing those too.
const Command commandTable[] = {
    {u"dsn list"_s, A::None, {}, u"加载器列出的数据源和产品的数据库, 已加载或未加载."_s, dsnList},
    {u"dsn show"_s, A::Name, {}, u"数据源在 odbc.ini 中的值 (密码只说是否设置), 其驱动程序条目和库, 数据库文件, 读了哪些文件."_s,
     dsnShow},
    {u"dsn load"_s, A::Path, {u"name"_s, u"replace"_s, u"dry-run"_s}, u"把数据库文件加载为系统数据源."_s, dsnLoad},
    {u"dsn unload"_s, A::Name, {u"replace"_s, u"dry-run"_s}, u"卸载数据源."_s, dsnUnload},
    {u"dsn test"_s, A::Name, {}, u"连接数据源, 显示数据库的名称和版本号."_s, dsnTest},
    {u"profile list"_s, A::None, {}, u"数据库连接: 名称, 数据库类型, 用户, 服务器, 数据库."_s, profileList},
    {u"profile show"_s, A::Name, {}, u"一个数据库连接的各项 (不显示密码)."_s, profileShow},
    {u"profile test"_s, A::Name, {}, u"用数据库连接连接, 显示数据库的名称和版本号."_s, profileTest},
    {u"profile import"_s, A::Stream, {u"prune"_s, u"dry-run"_s},
     u"保存文件 (- 为标准输入) 中的数据库连接, 作为一批写入."_s, profileImport},
    {u"profile export"_s, A::Stream, {u"force"_s},
     u"把全部数据库连接写到文件 (模式 0600) 或标准输出 (-); 含明文密码."_s, profileExport},
    {u"profile delete"_s, A::Names, {u"dry-run"_s},
     u"删除数据库连接, 如窗口的 删除; 作为一批写入, 有一个不存在则都不删除."_s, profileDelete},
    {u"check"_s, A::OptionalNames, {u"ours"_s, u"timeout"_s, u"format"_s, u"warning"_s, u"output"_s},
     u"逐层检查每个或所列的数据源和数据库连接."_s, check},
};

// Each text brings its own leading space, so a command without arguments leaves no gap in the
// synopsis.
QString argumentText(A argument)
{
    switch (argument) {
    case A::None:
        return QString();
    case A::Path:
        return u" FILE"_s;
    case A::Stream:
        return u" FILE|-"_s;
    case A::Name:
        return u" NAME"_s;
    case A::Names:
        return u" NAME…"_s;
    case A::OptionalNames:
        return u" [NAME…]"_s;
    }
    return QString();
}

// For "dsn load" this gives: norvixctl dsn load FILE [--name NAME] [--replace] [--dry-run]
// [--json] [--folder DIR]. json and folder are added here because the rows leave them out; help is
// left to the option list.
QString synopsis(const Command &c)
{
    QString text = u"norvixctl "_s + c.words + argumentText(c.argument);
    for (const QString &name : c.options + QStringList{u"json"_s, u"folder"_s}) {
        const Option *o = findOption(name);
        text += u" [--"_s + name + (o->value.isEmpty() ? QString() : u' ' + o->value) + u']';
    }
    return text;
}

QString exitCodes()
{
    return u"退出码: 0 完成 (check: 全部正常), 1 被拒绝或失败, 2 用法错误; check --format nagios: 0 OK, 1 WARNING, "
           u"2 CRITICAL, 3 UNKNOWN. 详见 man norvixctl.\n"_s;
}

QString optionLines(const QStringList &names)
{
    QString text;
    for (const QString &name : names) {
        const Option *o = findOption(name);
        const QString left = (name == u"help" ? u"-h, --"_s : u"--"_s) + name + (o->value.isEmpty() ? QString() : u' ' + o->value);
        // leftJustified pads but does not cut: "--timeout SECONDS" has 17 characters and stays
        // whole, and the separate space still keeps it apart from the help.
        text += u"  "_s + left.leftJustified(16) + u' ' + o->help + u'\n';
    }
    return text;
}

} // namespace

std::span<const Option> options()
{
    return optionTable;
}

std::span<const Command> commands()
{
    return commandTable;
}

const Option *findOption(const QString &name)
{
    // The short form is mapped before the search, so the caller gets the row whose name is "help".
    const QString wanted = name == u"h" ? u"help"_s : name;
    for (const Option &o : optionTable)
        if (o.name == wanted)
            return &o;
    return nullptr;
}

QStringList nextWords(const QStringList &level)
{
    QStringList words;
    for (const Command &c : commandTable) {
        const QStringList commandWords = c.words.split(u' ');
        // The size test keeps the index in range and makes a complete command yield nothing. The
        // level "dsn" yields list, show, load and so on; the empty level yields dsn, profile and
        // check, each once.
        if (commandWords.size() > level.size() && commandWords.mid(0, level.size()) == level
            && !words.contains(commandWords[level.size()]))
            words.append(commandWords[level.size()]);
    }
    return words;
}

const Command *findCommand(const QStringList &level)
{
    // An empty level joins to an empty string, which no row has, so neither the program nor a
    // group is found as a command.
    for (const Command &c : commandTable)
        if (c.words == level.join(u' '))
            return &c;
    return nullptr;
}

QStringList optionsOf(const QStringList &level)
{
    if (const Command *c = findCommand(level))
        return c->options + common;
    return {u"help"_s, u"version"_s};
}

QString usage(const QStringList &level)
{
    if (const Command *c = findCommand(level))
        return u"用法: "_s + synopsis(*c) + u"\n  "_s + c->help + u"\n选项:\n"_s + optionLines(optionsOf(level)) + exitCodes();
    // The trailing space makes the prefix match whole words only. For the program itself the
    // prefix is empty and every command is listed.
    const QString prefix = level.isEmpty() ? QString() : level.join(u' ') + u' ';
    QString text = u"用法:\n"_s;
    // The program's list shows synopses alone to stay short; a group's list adds the help of each
    // command.
    for (const Command &c : commandTable)
        if (c.words.startsWith(prefix))
            text += u"  "_s + synopsis(c) + (level.isEmpty() ? QString() : u"\n      "_s + c.help) + u'\n';
    if (level.isEmpty())
        text += u"  norvixctl 命令 -h|--help\n  norvixctl --version\n"_s;
    return text + exitCodes();
}

} // namespace norvixctl
