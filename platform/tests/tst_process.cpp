/*
 * Checks how startProgram hands arguments to a program and when it reports that nothing was
 * started. The first test writes a shell script into a sandbox, starts it by a path relative to
 * the current folder, waits for the record the script leaves beside itself and compares that
 * record with the arguments sent. The second passes names that cannot be run and expects false.
 */
#include "platform/process.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records its arguments, each ended by NUL, and renames the record into place
// when complete so that the test never reads half of it.
constexpr QByteArrayView recorder = "#!/bin/sh\n"
                                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
                                     "mv \"$0.part\" \"$0.args\"\n";

QStringList recordedArguments(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {u"<unreadable>"_s};
    // Each argument ends in NUL, so the split yields one empty part too many: a record of a and b
    // gives a, b and an empty part. With no arguments the record is empty, the split gives one
    // empty part, and dropping it leaves an empty list.
    QStringList arguments = QString::fromUtf8(f.readAll()).split(QChar(0));
    arguments.removeLast(); // after the last NUL
    return arguments;
}

} // namespace

class TestProcess : public QObject
{
    Q_OBJECT

private slots:
    void argumentsArriveVerbatim_data();
    void argumentsArriveVerbatim();
    void notStarted_data();
    void notStarted();
};

void TestProcess::argumentsArriveVerbatim_data()
{
    QTest::addColumn<QString>("program"); // relative to the current folder
    QTest::addColumn<QStringList>("arguments");

    const QString recorderName = u"./Record Args.sh"_s;
    QTest::newRow("blanks") << recorderName << QStringList{u"a b"_s, u" lead"_s, u"trail "_s};
    QTest::newRow("shell characters")
        << recorderName
        << QStringList{u"$(touch x)"_s, u";"_s, u"`touch y`"_s, u"&&"_s, u"|"_s, u">out"_s, u"*"_s, u"$HOME"_s};
    QTest::newRow("quotes and backslashes") << recorderName
                                            << QStringList{u"'single'"_s, u"\"double\""_s, u"back\\slash"_s};
    // The record starts with a bare NUL, which the split turns into an empty first part, so a lost
    // argument would shorten the list.
    QTest::newRow("empty argument") << recorderName << QStringList{QString(), u"after empty"_s};
    QTest::newRow("line break") << recorderName << QStringList{u"line1\nline2"_s};
    QTest::newRow("Chinese") << recorderName << QStringList{u"中文"_s, u"数据库"_s};
    QTest::newRow("no arguments") << recorderName << QStringList{};
    // The script on disk is Record Args.sh, so this row passes only if startProgram finds the file
    // without regard to case.
    QTest::newRow("program path in other case") << u"./RECORD ARGS.SH"_s << QStringList{u"a b"_s};
}

void TestProcess::argumentsArriveVerbatim()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    testsupport::Sandbox box;
    const QString script = box.path(u"cwd/Record Args.sh"_s);
    QVERIFY(box.writeFile(u"cwd/Record Args.sh"_s, recorder.toByteArray()));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(platform::startProgram(program, arguments));
    // The script runs as a separate process and may finish after startProgram has returned, so the
    // check polls.
    QTRY_VERIFY(QFile::exists(script + u".args"_s));
    QCOMPARE(recordedArguments(script + u".args"_s), arguments);
    // Nothing was run by a shell.
    QVERIFY(!QFile::exists(box.path(u"cwd/x"_s)));
    QVERIFY(!QFile::exists(box.path(u"cwd/y"_s)));
    QVERIFY(!QFile::exists(box.path(u"cwd/out"_s)));
}

void TestProcess::notStarted_data()
{
    QTest::addColumn<QString>("program");

    QTest::newRow("missing path") << u"/nonexistent/norvix-program"_s;
    QTest::newRow("missing name on the search path") << u"norvix-no-such-program"_s;
    QTest::newRow("not executable") << u"./plain.txt"_s;
    QTest::newRow("folder") << u"./folder"_s;
    QTest::newRow("empty") << QString();
}

void TestProcess::notStarted()
{
    QFETCH(QString, program);
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"cwd/plain.txt"_s, "#!/bin/sh\n"));
    QVERIFY(box.writeFile(u"cwd/folder/inside"_s, "x"));
    QVERIFY(!platform::startProgram(program, {u"argument"_s}));
}

QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
