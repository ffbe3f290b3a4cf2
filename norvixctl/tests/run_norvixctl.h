#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Runs the built norvixctl in the current sandbox (environment and current
// folder as the test set them) and gives what it did.
namespace testsupport {

struct CtlRun
{
    int exitCode = -1;
    QString out; // stdout
    QString err; // stderr
    QJsonObject json() const; // stdout read as the --json document
};

// input goes to its stdin; environment, when given, is all it gets.
CtlRun runNorvixctl(const QStringList &arguments, const QByteArray &input = {},
                    const std::optional<QProcessEnvironment> &environment = std::nullopt);

// The same with a pseudo-terminal as stdin, stdout and stderr: out is what
// the terminal showed, line ends as written ("\n").
CtlRun runOnTerminal(const QStringList &arguments);

// The folder of the built norvixctl, for a PATH that finds it.
QString norvixctlFolder();

} // namespace testsupport
