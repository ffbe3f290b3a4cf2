#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace norvixctl {

// A command line split into its words and its options. An option is
// "--name", "-name" or "--name=value"; "-" is a word, and after "--" every
// argument is.
struct Arguments
{
    QStringList words;
    QHash<QString, QString> values; // by option name; a switch holds ""
    QHash<QString, QString> typed; // by option name: the option as typed
    QString problem; // the first fault, quoting what was typed; empty: none

    bool isSet(const QString &name) const { return values.contains(name); }
    QString value(const QString &name) const { return values.value(name); }
};

// arguments without the program's name.
Arguments parseArguments(const QStringList &arguments);

} // namespace norvixctl
