#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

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

// input goes to its stdin.
CtlRun runNorvixctl(const QStringList &arguments, const QByteArray &input = {});

} // namespace testsupport
