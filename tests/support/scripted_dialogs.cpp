/*
 * Plays the user's part in dialogs from a queue of answers. The scripting calls append to
 * m_script; messageBox and openFile record the request, then take the first answer if it is of
 * their kind. Whatever does not fit goes through fail, which notes the error and fails the running
 * test, while the caller still gets a value to go on with.
 */
#include "tests/support/scripted_dialogs.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

QString iconName(platform::Dialogs::Icon icon)
{
    switch (icon) {
    case platform::Dialogs::Icon::StopSign:
        return u"stop sign"_s;
    case platform::Dialogs::Icon::Question:
        return u"question"_s;
    case platform::Dialogs::Icon::Information:
        break;
    }
    return u"information"_s;
}

QString describe(const ScriptedDialogs::Box &box)
{
    const QString details = box.details.isEmpty() ? QString() : u" details \""_s + box.details + u'"';
    // One arg() call fills all places in a single pass, so a "%1" inside a title or text stays as
    // it is.
    return u"box \"%1\" / \"%2\" (%3, %4)"_s.arg(box.title, box.text, iconName(box.icon),
                                               box.buttons == platform::Dialogs::Buttons::YesNo
                                                   ? u"Yes/No"_s
                                                   : u"OK"_s)
        + details;
}

QString describe(const ScriptedDialogs::FileDialog &dialog)
{
    return u"file dialog \"%1\" (extension \"%2\", filter \"%3\", folder \"%4\")"_s.arg(
        dialog.title, dialog.defaultExtension, dialog.filter, dialog.initialFolder);
}

} // namespace

ScriptedDialogs::~ScriptedDialogs()
{
    // A test that failed may have stopped before its last dialogs, so leftover answers would only
    // add a second error.
    if (QTest::currentTestFunction() && !QTest::currentTestFailed())
        checkAllAnswersUsed();
}

void ScriptedDialogs::answerBox(int answer)
{
    m_script.append(answer);
}

void ScriptedDialogs::chooseFile(const QString &path)
{
    m_script.append(FileChoice{1, path, QFileInfo(path).fileName()});
}

void ScriptedDialogs::cancelFile()
{
    m_script.append(FileChoice{0, {}, {}});
}

void ScriptedDialogs::failFile()
{
    m_script.append(FileChoice{-1, {}, {}});
}

void ScriptedDialogs::checkAllAnswersUsed()
{
    if (m_script.isEmpty())
        return;
    const auto unused = m_script.size();
    // Emptied so that the destructor does not report the same answers again.
    m_script.clear();
    fail(u"%1 scripted answer(s) were never asked for"_s.arg(unused));
}

int ScriptedDialogs::messageBox(const QString &title, const QString &text, Icon icon, Buttons buttons,
                                const QString &details)
{
    const Box box{title, text, icon, buttons, details};
    m_boxes.append(box);
    // Null as well when the first answer is a file choice; that answer then stays in the queue for
    // the next file dialog.
    const int *answer = m_script.isEmpty() ? nullptr : std::get_if<int>(&m_script.constFirst());
    if (!answer) {
        fail(u"unexpected "_s + describe(box));
        return 2;
    }
    // Copied first, since removeFirst() ends the element answer points to.
    const int value = *answer;
    m_script.removeFirst();
    // 1 fits either kind of box, 2 only a Yes/No box: a 2 for an OK box fails, and so does a 3 for
    // any box. The answer is used up even so.
    if (value != 1 && (value != 2 || buttons != Buttons::YesNo)) {
        fail(u"answer %1 cannot come from "_s.arg(value) + describe(box));
        return 2;
    }
    return value;
}

platform::Dialogs::FileChoice ScriptedDialogs::openFile(const QString &title, const QString &defaultExtension,
                                              const QString &filter, const QString &initialFolder)
{
    const FileDialog dialog{title, defaultExtension, filter, initialFolder};
    m_fileDialogs.append(dialog);
    const FileChoice *choice = m_script.isEmpty() ? nullptr : std::get_if<FileChoice>(&m_script.constFirst());
    if (!choice) {
        fail(u"unexpected "_s + describe(dialog));
        return {};
    }
    const FileChoice result = *choice;
    m_script.removeFirst();
    return result;
}

void ScriptedDialogs::fail(const QString &what)
{
    // Recorded before the test fails. qFail only marks the failure and returns, so the callers run
    // on and must return something.
    m_errors.append(what);
    // Outside a test function there is no test to fail; the error list keeps it.
    if (QTest::currentTestFunction())
        QTest::qFail(what.toUtf8().constData(), __FILE__, __LINE__);
}

// QCOMPARE finds this overload through the namespace of its argument and frees the returned string
// with delete[].
char *toString(const ScriptedDialogs::Box &box)
{
    return QTest::toString(describe(box));
}

char *toString(const ScriptedDialogs::FileDialog &dialog)
{
    return QTest::toString(describe(dialog));
}

} // namespace testsupport
