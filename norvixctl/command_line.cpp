/*
 * Takes the program's arguments from parsing to the exit code of one command. run finds the level
 * the words reach, refuses what does not fit it, settles the product folder, and only then opens
 * the registry and calls the command's action. Usage errors on the way go through usageError,
 * which prints the usage of the level reached so far. The Context refers to objects that live
 * inside run, so an action must not keep it after returning.
 */
#include "norvixctl/command_line.h"

#include "norvixctl/arguments.h"
#include "norvixctl/check_options.h"
#include "norvixctl/command_table.h"
#include "norvixctl/completion.h"
#include "platform/odbc/session.h"
#include "platform/machine_registry.h"
#include "platform/settings.h"
#include "stowa/globals.h"
#include "stowa/uf_getpath.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

void write(FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

// The problem and the usage go to stderr in any case. The exit code is Usage unless the arguments
// ask for nagios, where pluginUsageError also writes to stdout and gives its own code.
int usageError(const QString &problem, const QStringList &level, const Arguments &args)
{
    write(stderr, problem + u'\n' + usage(level));
    return pluginUsageError(args, problem).value_or(Usage);
}

// Why the command's words after its own do not fit it; empty when they do.
QString argumentProblem(const Command &command, const QStringList &rest)
{
    using A = Command::Argument;
    const QString wanted = command.argument == A::Path || command.argument == A::Stream ? u"FILE"_s : u"NAME"_s;
    if (rest.isEmpty() && command.argument != A::None && command.argument != A::OptionalNames)
        return u"缺少 "_s + wanted + u'.';
    const bool many = command.argument == A::Names || command.argument == A::OptionalNames;
    // most is the number of words the command takes and also the index of the first surplus one:
    // "dsn show a b" has most 1 and names b. For the kinds that take many it equals the size, so
    // nothing is surplus.
    const qsizetype most = command.argument == A::None ? 0 : many ? rest.size() : 1;
    if (rest.size() > most)
        return u"多余的参数 "_s + rest[most] + u'.';
    // rest has a first element here, because an empty one was already refused for Path.
    if (command.argument == A::Path && rest.front() == u"-")
        return u"FILE 是数据库文件, 它的路径写入数据源, 所以不能是 -."_s;
    return QString();
}

} // namespace

int run(const QStringList &arguments)
{
    // Completion gets the words before they are parsed, since a half-typed line would often be a
    // usage error. mid(2) drops the program's name and this marker.
    if (arguments.value(1) == u"__complete")
        return complete(arguments.mid(2));
    const Arguments args = parseArguments(arguments.mid(1));
    // The level the words reach: the program, a group or a command.
    QStringList level;
    for (const QString &word : args.words) {
        // Once the level is a command, the remaining words are its arguments, even if they look
        // like command words.
        if (findCommand(level))
            break;
        // A problem the parser found is said in preference to the unknown word.
        if (!nextWords(level).contains(word))
            return usageError(args.problem.isEmpty() ? u"未知的命令 "_s + word + u'.' : args.problem, level, args);
        level.append(word);
    }
    // Held back until the level is known, so that the usage shown is that of the command typed.
    if (!args.problem.isEmpty())
        return usageError(args.problem, level, args);
    // Comes before the checks of options and arguments, so "dsn load --help" works without a FILE.
    if (args.isSet(u"help"_s)) {
        write(stdout, usage(level));
        return Done;
    }
    // This also refuses --version after a command and --json without one, as optionsOf leaves them
    // out there. The message repeats the option as it was typed.
    const QStringList allowed = optionsOf(level);
    for (const Option &option : options())
        if (args.isSet(option.name) && !allowed.contains(option.name))
            return usageError(args.typed[option.name] + u" 不适用于 "_s
                                  + (level.isEmpty() ? u"norvixctl"_s : level.join(u' ')) + u'.',
                              level, args);
    if (args.isSet(u"version"_s)) {
        write(stdout, u"norvixctl " NORVIX_VERSION "\n"_s);
        return Done;
    }
    const Command *command = findCommand(level);
    if (!command)
        return usageError(u"缺少命令."_s, level, args);
    // The words beyond the level: "dsn load a.db" has a level of two words and leaves a.db.
    const QStringList rest = args.words.mid(level.size());
    if (const QString problem = argumentProblem(*command, rest); !problem.isEmpty())
        return usageError(problem, level, args);
    QString argument = rest.value(0);
    // The export's file on stdout leaves no room for the JSON document.
    if (command->action == profileExport && argument == u"-" && args.isSet(u"json"_s))
        return usageError(args.typed[u"json"_s] + u" 不能与 - 同用: 导出的文件就写在标准输出上."_s, level, args);
    // A file named on the command line is where the caller stands, not
    // below the product folder.
    if ((command->argument == Command::Argument::Path || command->argument == Command::Argument::Stream)
        && argument != u"-")
        argument = QFileInfo(argument).absoluteFilePath();
    platform::Settings loaderSettings(u"stowa"_s);
    // Must follow the resolving of the argument above: setCurrent changes what a relative path
    // means. An explicit folder wins over the one in the settings, and one that cannot be entered
    // is a usage error.
    if (args.isSet(u"folder"_s)) {
        const QString dir = QFileInfo(args.value(u"folder"_s)).absoluteFilePath();
        if (!QDir::setCurrent(dir))
            return usageError(u"文件夹 "_s + args.value(u"folder"_s) + u" 不存在."_s, level, args);
        stowa::gs_dir = QDir::cleanPath(dir);
    } else if (const QString product = loaderSettings.productFolder(); !product.isEmpty()) {
        // As the loader's window finds the product on an installed system.
        stowa::gs_dir = QDir::cleanPath(product);
        QDir::setCurrent(stowa::gs_dir);
    } else {
        stowa::gs_dir = stowa::uf_getpath();
    }
    // Set before the action runs, because the dsn commands create their Session there.
    if (command->words.startsWith(u"dsn"))
        platform::Session::useSystemDataSourcesOnly();

    Report report;
    const std::unique_ptr<platform::Registry> registry = platform::openMachineRegistry();
    registry->checkCommitsAsRoot();
    const bool replace = args.isSet(u"replace"_s);
    UnattendedDialogs dialogs(report, replace);
    // The values are matched to Context's fields by position. The neighbouring switches are all
    // bool, so exchanging two of them would still compile; a new field has to go to the same place
    // in both.
    Context context{*registry,
                    loaderSettings,
                    dialogs,
                    report,
                    argument,
                    args.value(u"name"_s),
                    replace,
                    args.isSet(u"dry-run"_s),
                    args.isSet(u"force"_s),
                    args.isSet(u"prune"_s),
                    rest,
                    args,
                    args.isSet(u"json"_s)};
    const Exit exit = command->action(context);
    // Said whatever the action returned, so a trial that failed is marked as a trial too.
    if (context.dryRun) {
        report.say(u"试运行, 未写入."_s);
        report.set(u"dryRun"_s, true);
    }
    return report.finish(exit, args.isSet(u"json"_s), command->words);
}

} // namespace norvixctl
