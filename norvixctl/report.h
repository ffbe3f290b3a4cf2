#pragma once

#include "platform/dialogs.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What one run of norvixctl did and said: messages for stderr, lines or a
// JSON document for stdout, and whether anything changed.
namespace norvixctl {

enum Exit { Done = 0, Failed = 1, Usage = 2 };

class Report
{
public:
    // A message for the administrator (stderr; "messages" in JSON).
    void say(const QString &text) { m_messages.append(text); }
    // A line of the command's result (stdout without --json).
    void print(const QString &line) { m_lines.append(line); }
    // A field of the JSON document.
    void set(const QString &key, const QJsonValue &value) { m_fields.insert(key, value); }
    void setChanged() { m_changed = true; }
    // The exit code a command's output format asks for in place of its Exit.
    void setExitCode(int code) { m_exitCode = code; }
    // What a test read of the database about itself.
    void database(const QString &name, const QString &version);
    bool changed() const { return m_changed; }

    // Writes everything out and gives exit back.
    int finish(Exit exit, bool json, const QString &command) const;

private:
    QStringList m_messages;
    QStringList m_lines;
    QJsonObject m_fields;
    bool m_changed = false;
    std::optional<int> m_exitCode;
};

// Dialogs for a run that no one watches. Every box becomes a message; a
// question is answered Yes only when the administrator allowed it in advance
// (--replace), No otherwise, as the windows preselect. File dialogs are
// never shown.
class UnattendedDialogs : public platform::Dialogs
{
public:
    UnattendedDialogs(Report &report, bool yes);

    int messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons,
                   const QString &details) override;
    FileChoice openFile(const QString &title, const QString &defaultExtension, const QString &filter,
                        const QString &initialFolder) override;

    // Stop boxes and questions answered No so far: what went wrong or was refused.
    int refusals() const { return m_refusals; }

private:
    Report &m_report;
    const bool m_yes;
    int m_refusals = 0;
};

} // namespace norvixctl
