#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QStringList>

#include <variant>

namespace testsupport {

// Dialogs for tests: replays scripted answers in order and records every box
// and file dialog shown. A dialog the script did not foresee (none left, or a
// box where a file dialog was scripted, or the reverse) fails the running
// test, and so do answers left unused when the double goes away.
class ScriptedDialogs : public platform::Dialogs
{
public:
    struct Box
    {
        Box() = default;
        Box(QString title, QString text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
            QString details = {})
            : title(std::move(title)), text(std::move(text)), icon(icon), buttons(buttons), details(std::move(details))
        {
        }
        QString title;
        QString text;
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        QString details;
        friend bool operator==(const Box &, const Box &) = default;
    };

    struct FileDialog
    {
        QString title;
        QString defaultExtension;
        QString filter;
        QString initialFolder;
        friend bool operator==(const FileDialog &, const FileDialog &) = default;
    };

    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // The next message box is answered with 1 (OK or Yes) or 2 (No).
    void answerBox(int answer);
    // The next file dialog returns 1 with path and its file name.
    void chooseFile(const QString &path);
    // The next file dialog returns 0 and no path.
    void cancelFile();
    // The next file dialog returns -1 and no path.
    void failFile();

    const QList<Box> &boxes() const { return m_boxes; }
    const QList<FileDialog> &fileDialogs() const { return m_fileDialogs; }
    // Everything that went against the script, in order.
    const QStringList &errors() const { return m_errors; }
    qsizetype unusedAnswers() const { return m_script.size(); }
    // Whether the caller has said it is busy and not yet that it is done.
    bool isBusy() const { return m_busyDepth > 0; }

    // Fails the running test if scripted answers are left; the destructor
    // does the same, unless the test has already failed.
    void checkAllAnswersUsed();

    int messageBox(const QString &title, const QString &text, Icon icon = Icon::Information,
                   Buttons buttons = Buttons::Ok, const QString &details = QString()) override;
    FileChoice openFile(const QString &title, const QString &defaultExtension, const QString &filter,
                        const QString &initialFolder = QString()) override;
    void showBusy(bool busy) override { m_busyDepth += busy ? 1 : -1; }

private:
    using Answer = std::variant<int, FileChoice>;
    QList<Answer> m_script;
    QList<Box> m_boxes;
    QList<FileDialog> m_fileDialogs;
    QStringList m_errors;
    int m_busyDepth = 0;

    void fail(const QString &what);
};

// Readable values in QCOMPARE failures.
char *toString(const ScriptedDialogs::Box &box);
char *toString(const ScriptedDialogs::FileDialog &dialog);

} // namespace testsupport
