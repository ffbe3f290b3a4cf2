/*
 * Tests the ScriptedDialogs double, which answers dialogs from a script. A test queues answers,
 * then messageBox() and openFile() take them in order while the double records what was shown. The
 * first two tests cover the replies and that record. The last two make the double fail the running
 * test, so they announce the failure beforehand and then check what errors() and unusedAnswers()
 * report.
 */
#include "tests/support/scripted_dialogs.h"

#include <QTest>

using namespace Qt::StringLiterals;
using platform::Dialogs;
using testsupport::ScriptedDialogs;

class TestScriptedDialogs : public QObject
{
    Q_OBJECT

private slots:
    void repliesInOrder();
    void recordsWhatWasShown();
    void unforeseenDialogFails_data();
    void unforeseenDialogFails();
    void unusedAnswersFail();
};

void TestScriptedDialogs::repliesInOrder()
{
    ScriptedDialogs dialogs;
    dialogs.answerBox(2);
    dialogs.chooseFile(u"/data/scripts/setup.sql"_s);
    dialogs.answerBox(1);
    dialogs.cancelFile();
    dialogs.failFile();

    QCOMPARE(dialogs.messageBox(u"提示"_s, u"a"_s, Dialogs::Icon::Question, Dialogs::Buttons::YesNo), 2);
    const Dialogs::FileChoice chosen = dialogs.openFile(u"t"_s, u"SQL"_s, u"f,*.sql"_s);
    QCOMPARE(chosen.result, 1);
    QCOMPARE(chosen.path, u"/data/scripts/setup.sql"_s);
    QCOMPARE(chosen.fileName, u"setup.sql"_s);
    QCOMPARE(dialogs.messageBox(u"提示"_s, u"b"_s), 1);
    const Dialogs::FileChoice cancelled = dialogs.openFile(u"t"_s, u"SQL"_s, u"f,*.sql"_s);
    QCOMPARE(cancelled.result, 0);
    QVERIFY(cancelled.path.isEmpty());
    QVERIFY(cancelled.fileName.isEmpty());
    // A failed file dialog answers -1, apart from 0 for a cancelled one and 1 for a chosen file.
    QCOMPARE(dialogs.openFile(u"t"_s, QString(), u"f,*.sql"_s).result, -1);
    QCOMPARE(dialogs.unusedAnswers(), 0);
    QCOMPARE(dialogs.errors(), QStringList());
}

void TestScriptedDialogs::recordsWhatWasShown()
{
    ScriptedDialogs dialogs;
    // The script has to match the order of the calls below: box, file dialog, box, box.
    dialogs.answerBox(1);
    dialogs.cancelFile();
    dialogs.answerBox(2);
    dialogs.answerBox(1);

    dialogs.messageBox(u"提示"_s, u"数据库 SALE1 加载成功."_s);
    dialogs.openFile(u"请选择数据库文件"_s, QString(), u"数据库文件 (*.db | *.mdb),*.*db"_s, u".\\vantry"_s);
    dialogs.messageBox(u"提示"_s, u"是否删除?"_s, Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
    dialogs.messageBox(u"提示"_s, u"连接失败."_s, Dialogs::Icon::StopSign, Dialogs::Buttons::Ok, u"SQLSTATE=08001"_s);

    // The first call passed no icon or buttons, so its record also pins the defaults, Information
    // and Ok.
    const QList<ScriptedDialogs::Box> boxes{
        {u"提示"_s, u"数据库 SALE1 加载成功."_s, Dialogs::Icon::Information, Dialogs::Buttons::Ok},
        {u"提示"_s, u"是否删除?"_s, Dialogs::Icon::Question, Dialogs::Buttons::YesNo},
        {u"提示"_s, u"连接失败."_s, Dialogs::Icon::StopSign, Dialogs::Buttons::Ok, u"SQLSTATE=08001"_s},
    };
    QCOMPARE(dialogs.boxes(), boxes);
    const QList<ScriptedDialogs::FileDialog> files{
        {u"请选择数据库文件"_s, QString(), u"数据库文件 (*.db | *.mdb),*.*db"_s, u".\\vantry"_s},
    };
    QCOMPARE(dialogs.fileDialogs(), files);
}

void TestScriptedDialogs::unforeseenDialogFails_data()
{
    QTest::addColumn<QString>("script"); // "", "box 1", "box 2" or "file"
    QTest::addColumn<QString>("shown"); // "OK box", "Yes/No box" or "file dialog"
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("unused");

    QTest::newRow("box, nothing scripted") << QString() << u"OK box"_s << 2 << 0;
    QTest::newRow("file dialog, nothing scripted") << QString() << u"file dialog"_s << 0 << 0;
    // An answer of the wrong kind stays in the script, hence one unused here and in the next row.
    QTest::newRow("box where a file was scripted") << u"file"_s << u"Yes/No box"_s << 2 << 1;
    QTest::newRow("file dialog where a box was scripted") << u"box 1"_s << u"file dialog"_s << 0 << 1;
    // Here the kind fits but the value does not: the answer is used up, so nothing is left.
    QTest::newRow("No for an OK box") << u"box 2"_s << u"OK box"_s << 2 << 0;
}

void TestScriptedDialogs::unforeseenDialogFails()
{
    QFETCH(QString, script);
    QFETCH(QString, shown);

    ScriptedDialogs dialogs;
    // "box 2" loses its first four characters and becomes answerBox(2); an empty script queues
    // nothing.
    if (script == u"file")
        dialogs.chooseFile(u"/data/a.sql"_s);
    else if (script.startsWith(u"box "))
        dialogs.answerBox(script.mid(4).toInt());

    // Covers only the next check made, so it has to stand right before the dialog call. Continue
    // lets the checks below still run.
    QEXPECT_FAIL("", "the double fails the test on a dialog it was not scripted for", Continue);
    const int result = shown == u"file dialog"
        ? dialogs.openFile(u"打开SQL文件"_s, u"SQL"_s, u"SQL 文件 (*.sql),*.sql"_s).result
        : dialogs.messageBox(u"提示"_s, u"x"_s, Dialogs::Icon::Information,
                             shown == u"OK box" ? Dialogs::Buttons::Ok : Dialogs::Buttons::YesNo);

    QTEST(result, "result");
    QCOMPARE(dialogs.errors().size(), 1);
    QTEST(int(dialogs.unusedAnswers()), "unused");
    // What is left of the script is the test's business here, not a second failure.
    while (dialogs.unusedAnswers() > 0) {
        // Only the rows "file" and "box 1" leave an answer behind, and asking for it with the
        // matching dialog gives 1 in both.
        if (script == u"file")
            QCOMPARE(dialogs.openFile(u"t"_s, u"SQL"_s, u"f,*.sql"_s).result, 1);
        else
            QCOMPARE(dialogs.messageBox(u"t"_s, u"x"_s), 1);
    }
}

void TestScriptedDialogs::unusedAnswersFail()
{
    ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    dialogs.cancelFile();

    QEXPECT_FAIL("", "two scripted answers were never asked for", Continue);
    dialogs.checkAllAnswersUsed();

    // Both leftovers are reported as one error that carries their number, which is why a single
    // expected failure is enough.
    QCOMPARE(dialogs.errors(), QStringList{u"2 scripted answer(s) were never asked for"_s});
    // The check also empties the script, so the same answers are not counted again.
    QCOMPARE(dialogs.unusedAnswers(), 0);
}

// No real dialog is opened, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestScriptedDialogs)
#include "tst_scripted_dialogs.moc"
