#include "norvixctl/command_line.h"

#include "norvixctl/check_options.h"
#include "norvixctl/commands.h"
#include "platform/odbc/session.h"
#include "platform/machine_registry.h"
#include "platform/settings.h"
#include "stowa/globals.h"
#include "stowa/uf_getpath.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

struct Command
{
    QString words; // "dsn load"
    QString argument; // what the one argument is called; empty: none
    enum { Word, File, FileOrStdin, Words } kind = Word; // "-" for stdin; Words: any number
    QStringList options; // allowed besides --json and --folder, each with its value's name
    Exit (*action)(Context &);
};

const Command commands[] = {
    {u"dsn list"_s, {}, Command::Word, {}, dsnList},
    {u"dsn load"_s, u"FILE"_s, Command::File, {u"name NAME"_s, u"replace"_s, u"dry-run"_s}, dsnLoad},
    {u"dsn unload"_s, u"NAME"_s, Command::Word, {u"replace"_s, u"dry-run"_s}, dsnUnload},
    {u"dsn test"_s, u"NAME"_s, Command::Word, {}, dsnTest},
    {u"profile list"_s, {}, Command::Word, {}, profileList},
    {u"profile test"_s, u"NAME"_s, Command::Word, {}, profileTest},
    {u"profile import"_s, u"FILE"_s, Command::FileOrStdin, {u"dry-run"_s}, profileImport},
    {u"profile export"_s, u"FILE"_s, Command::File, {}, profileExport},
    {u"check"_s, u"NAME"_s, Command::Words, checkOptionUsage(), check},
};

QString usage()
{
    QString text = u"用法:\n"_s;
    for (const Command &c : commands) {
        text += u"  norvixctl "_s + c.words
            + (c.argument.isEmpty() ? QString() : c.kind == Command::Words ? u" ["_s + c.argument + u"…]"_s : u' ' + c.argument);
        for (const QString &option : c.options)
            text += u" [--"_s + option + u']';
        text += u" [--json] [--folder DIR]\n"_s;
    }
    return text + u"退出码: 0 完成 (check: 全部正常), 1 被拒绝或失败, 2 用法错误; check --format nagios: 0 OK, 1 WARNING, "
                  u"2 CRITICAL, 3 UNKNOWN. 详见 man norvixctl.\n"_s;
}

int usageError(const QString &problem, const QStringList &arguments)
{
    std::fputs((problem + u'\n' + usage()).toUtf8().constData(), stderr);
    return pluginUsageError(arguments, problem).value_or(Usage);
}

const Command *find(const QStringList &words)
{
    for (const Command &c : commands) {
        const QStringList commandWords = c.words.split(u' ');
        if (words.mid(0, commandWords.size()) == commandWords)
            return &c;
    }
    return nullptr;
}

} // namespace

int run(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption folder(u"folder"_s, QString(), u"DIR"_s);
    const QCommandLineOption name(u"name"_s, QString(), u"NAME"_s);
    const QCommandLineOption replace(u"replace"_s);
    const QCommandLineOption dryRun(u"dry-run"_s);
    const QCommandLineOption help(u"help"_s);
    parser.addOptions({json, folder, name, replace, dryRun, help});
    parser.addOptions(checkOptionList());
    if (!parser.parse(arguments))
        return usageError(parser.unknownOptionNames().isEmpty()
                              ? u"选项缺少值: "_s + parser.errorText()
                              : u"未知的选项 --"_s + parser.unknownOptionNames().join(u", --"_s) + u'.',
                          arguments);
    if (parser.isSet(help)) {
        std::fputs(usage().toUtf8().constData(), stdout);
        return Done;
    }
    const QStringList words = parser.positionalArguments();
    const Command *command = find(words);
    if (!command)
        return usageError(u"未知的命令."_s, arguments);
    const int wordCount = int(command->words.count(u' ')) + 1;
    if (command->kind != Command::Words && words.size() != wordCount + (command->argument.isEmpty() ? 0 : 1))
        return usageError(command->argument.isEmpty() ? u"多余的参数."_s : u"缺少 "_s + command->argument + u"."_s, arguments);
    for (const Command &c : commands)
        for (const QString &given : c.options)
            if (const QString option = given.section(u' ', 0, 0); parser.isSet(option) && !command->options.contains(given))
                return usageError(u"--"_s + option + u" 不适用于 "_s + command->words + u"."_s, arguments);

    QString argument = words.value(wordCount);
    // A file named on the command line is where the caller stands, not
    // below the product folder.
    if (command->kind == Command::File || (command->kind == Command::FileOrStdin && argument != u"-"))
        argument = QFileInfo(argument).absoluteFilePath();
    if (parser.isSet(folder)) {
        const QString dir = QFileInfo(parser.value(folder)).absoluteFilePath();
        if (!QDir::setCurrent(dir))
            return usageError(u"文件夹 "_s + parser.value(folder) + u" 不存在."_s, arguments);
        stowa::gs_dir = QDir::cleanPath(dir);
    } else if (const QString product = platform::Settings(u"stowa"_s).productFolder(); !product.isEmpty()) {
        // As the loader's window finds the product on an installed system.
        stowa::gs_dir = QDir::cleanPath(product);
        QDir::setCurrent(stowa::gs_dir);
    } else {
        stowa::gs_dir = stowa::uf_getpath();
    }
    if (command->words.startsWith(u"dsn"))
        platform::Session::useSystemDataSourcesOnly();

    Report report;
    const std::unique_ptr<platform::Registry> registry = platform::openMachineRegistry();
    registry->checkCommitsAsRoot();
    UnattendedDialogs dialogs(report, parser.isSet(replace));
    Context context{*registry, dialogs, report, argument, parser.value(name), parser.isSet(replace),
                    parser.isSet(dryRun), words.mid(wordCount), parser, parser.isSet(json)};
    const Exit exit = command->action(context);
    if (context.dryRun) {
        report.say(u"试运行, 未写入."_s);
        report.set(u"dryRun"_s, true);
    }
    return report.finish(exit, parser.isSet(json), command->words);
}

} // namespace norvixctl
