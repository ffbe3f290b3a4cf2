/*
 * Answers a shell's request for completions with a line naming the kind, then the candidates that
 * begin with the current word. complete sorts the earlier words into options, option values and
 * positional words, follows the positional ones to a level, and lets the command's argument kind
 * decide what to offer. An unknown command word gives an empty list rather than a message, and the
 * result is 0 in every case.
 */
#include "norvixctl/completion.h"

#include "norvixctl/command_table.h"
#include "platform/registry/odbc_keys.h"
#include "platform/registry/registry.h"
#include "tethra/profile_store.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

QStringList dataSourceNames(platform::Registry &registry)
{
    // An empty name gives the key above all data sources. A failed read counts as no names, so the
    // shell simply gets nothing to offer.
    QStringList names = registry.listSubkeys(platform::dataSourceKey(QString())).value_or(QStringList());
    names.removeIf(platform::isReservedDataSourceName);
    return names;
}

// The names a command's NAME takes, by its group.
QStringList namesFor(const Command &command)
{
    // No helper: a Tab never asks for the administrator's password.
    platform::Registry registry;
    QStringList names;
    // Both tests exclude the other group, so a command in neither, such as check, is offered data
    // sources and profiles together.
    if (!command.words.startsWith(u"profile"))
        names += dataSourceNames(registry);
    if (!command.words.startsWith(u"dsn"))
        names += tethra::listProfiles(registry).value_or(QStringList());
    return names;
}

int answer(const QString &kind, const QStringList &candidates, const QString &current)
{
    QString text = kind + u'\n';
    // The comparison is case-sensitive, and an empty current word lets every candidate through.
    for (const QString &candidate : candidates)
        if (candidate.startsWith(current))
            text += candidate + u'\n';
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

int complete(const QStringList &words)
{
    const QString current = words.isEmpty() ? QString() : words.last();
    QStringList positional;
    const Option *valueOf = nullptr; // the option whose value comes next
    for (const QString &word : words.mid(0, words.size() - 1)) {
        // The word after an option that takes a value is skipped unseen, even when it begins with
        // a dash.
        if (valueOf) {
            valueOf = nullptr;
        } else if (word.startsWith(u'-') && word != u"-") {
            // "--format=nagios" is looked up as format but carries its value already, so the next
            // word is not taken for it. A lone "-" is a positional word.
            const QString body = word.mid(word.startsWith(u"--") ? 2 : 1);
            const Option *option = findOption(body.section(u'=', 0, 0));
            if (option && !option->value.isEmpty() && !body.contains(u'='))
                valueOf = option;
        } else {
            positional.append(word);
        }
    }
    // Only a DIR value is completed by the shell; the others get an empty list.
    if (valueOf)
        return answer(valueOf->value == u"DIR" ? u"folders"_s : u"words"_s, {}, current);
    QStringList level;
    for (const QString &word : positional) {
        if (findCommand(level) || !nextWords(level).contains(word))
            break;
        level.append(word);
    }
    if (current.startsWith(u'-')) {
        QStringList dashed;
        for (const QString &name : optionsOf(level))
            dashed.append(u"--"_s + name);
        return answer(u"words"_s, dashed, current);
    }
    const Command *command = findCommand(level);
    // The sizes differ when an earlier word was not recognised: after "dsn foo" the level has one
    // word and positional two, so nothing is offered.
    if (!command)
        return answer(u"words"_s, positional.size() == level.size() ? nextWords(level) : QStringList(), current);
    using A = Command::Argument;
    // The arguments typed before the current word. For a command that takes one, nothing is
    // offered once this reaches 1.
    const qsizetype given = positional.size() - level.size();
    switch (command->argument) {
    case A::None:
        return answer(u"words"_s, {}, current);
    case A::Path:
    case A::Stream:
        return answer(given == 0 ? u"files"_s : u"words"_s, {}, current);
    case A::Name:
        return answer(u"words"_s, given == 0 ? namesFor(*command) : QStringList(), current);
    case A::Names:
    case A::OptionalNames:
        return answer(u"words"_s, namesFor(*command), current);
    }
    return answer(u"words"_s, {}, current);
}

} // namespace norvixctl
