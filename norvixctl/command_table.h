#pragma once

#include "norvixctl/commands.h"

#include <QString>
#include <QStringList>

#include <span>

// What norvixctl takes: its options and commands, the usage of each level
// (norvixctl, a group such as "dsn", a command such as "dsn load") and the
// words shell completion offers. One table, so that these never disagree.
namespace norvixctl {

struct Option
{
    QString name; // without the dashes
    QString value; // what its value is called; empty: a switch
    QString help;
};

struct Command
{
    QString words; // "dsn load"
    enum class Argument {
        None,
        Path, // FILE: a path, never "-"
        Stream, // FILE|-: "-" is stdin or stdout
        Name, // NAME
        Names, // NAME…: one or more
        OptionalNames, // [NAME…]: any number
    };
    Argument argument = Argument::None;
    QStringList options; // besides json, folder and help
    QString help;
    Exit (*action)(Context &) = nullptr;
};

std::span<const Option> options();
std::span<const Command> commands();

// The option of that name ("h" is help), or null.
const Option *findOption(const QString &name);

// A level is the words that lead to it: {} the program, {"dsn"} a group,
// {"dsn", "load"} a command. What follows level: its next words ("list",
// "load" …), empty for a command or an unknown level.
QStringList nextWords(const QStringList &level);
const Command *findCommand(const QStringList &level);

// The options a command takes, the common ones included; the program's own
// (help, version) for any other level.
QStringList optionsOf(const QStringList &level);

QString usage(const QStringList &level);

} // namespace norvixctl
