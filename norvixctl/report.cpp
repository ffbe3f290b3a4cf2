/*
 * Puts out what a command has gathered, and answers dialogs when no one is there to click. Output
 * waits for finish(): messages go to stderr, the result to stdout. UnattendedDialogs turns each
 * box into messages of the same report and counts refusals.
 */
#include "norvixctl/report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace norvixctl {
namespace {

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

void Report::database(const QString &name, const QString &version)
{
    set(u"name"_s, name);
    set(u"version"_s, version);
    print(u"数据库名称: "_s + name);
    print(u"数据库版本号: "_s + version);
}

int Report::finish(Exit exit, bool json, const QString &command) const
{
    // Messages go to stderr in either mode, so stdout holds only the lines or one JSON document.
    for (const QString &message : m_messages)
        write(stderr, message + u'\n');
    if (json) {
        QJsonObject document = m_fields;
        // Inserted after the command's own fields, so these four replace any field of the same
        // name.
        document.insert(u"command"_s, command);
        document.insert(u"changed"_s, m_changed);
        document.insert(u"exitCode"_s, int(exit));
        document.insert(u"messages"_s, QJsonArray::fromStringList(m_messages));
        write(stdout, QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)) + u'\n');
    } else {
        for (const QString &line : m_lines)
            write(stdout, line + u'\n');
    }
    std::fflush(stdout);
    return m_exitCode.value_or(exit);
}

UnattendedDialogs::UnattendedDialogs(Report &report, bool yes)
    : m_report(report)
    , m_yes(yes)
{
}

int UnattendedDialogs::messageBox(const QString &, const QString &text, Icon icon, Buttons buttons,
                                  const QString &details)
{
    // 1 is yes and 2 is no, as the buttons are numbered. Without --replace the answer is no and
    // counts as a refusal.
    if (buttons == Buttons::YesNo) {
        if (!m_yes)
            ++m_refusals;
        m_report.say(text + (m_yes ? u" 是 (--replace)"_s : u" 否 (无人确认; 加 --replace 则为是)"_s));
        return m_yes ? 1 : 2;
    }
    // A stop sign counts as a refusal even though it asks nothing.
    if (icon == Icon::StopSign)
        ++m_refusals;
    m_report.say(text);
    if (!details.isEmpty()) // the driver's reason, which a window offers behind a button
        m_report.say(details);
    return 1;
}

platform::Dialogs::FileChoice UnattendedDialogs::openFile(const QString &, const QString &, const QString &,
                                                          const QString &)
{
    // No one can choose a file, so the choice comes back as -1 with empty names.
    return {-1, {}, {}};
}

} // namespace norvixctl
