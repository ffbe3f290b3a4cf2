/*
 * Checks the mapping of Windows program file names to their Linux counterparts and the quoting of
 * a program path in a command line, with one data table for each test.
 */
#include "platform/registry/program_files.h"

#include <QtTest>

class tst_ProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void platformFileName_data();
    void platformFileName();
    void commandLineQuotesBlanks_data();
    void commandLineQuotesBlanks();
};

void tst_ProgramFiles::platformFileName_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<QString>("linux");
    QTest::newRow("driver") << "dbodbc9.dll" << "libdbodbc9.so";
    QTest::newRow("engine") << "rteng9.exe" << "rteng9";
    // The extension matches in any case, while the stem keeps its own.
    QTest::newRow("mixed case") << "OdbcFb.DLL" << "libOdbcFb.so";
    // A name ending in neither .dll nor .exe passes through unchanged.
    QTest::newRow("other file") << "fbclient.so" << "fbclient.so";
}

void tst_ProgramFiles::platformFileName()
{
    QFETCH(QString, windows);
    QFETCH(QString, linux);
    QCOMPARE(platform::platformFileName(windows), linux);
    QCOMPARE(platform::platformFile(QStringLiteral("/opt/norvix"), windows), QStringLiteral("/opt/norvix/") + linux);
}

void tst_ProgramFiles::commandLineQuotesBlanks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "/opt/norvix/rteng9" << "/opt/norvix/rteng9 -qi";
    QTest::newRow("blank") << "/opt/my tools/rteng9" << "\"/opt/my tools/rteng9\" -qi";
}

void tst_ProgramFiles::commandLineQuotesBlanks()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    // The arguments bring their own leading blank; commandLine joins them as they are.
    QCOMPARE(platform::commandLine(program, QStringLiteral(" -qi")), line);
}

QTEST_GUILESS_MAIN(tst_ProgramFiles)
#include "tst_program_files.moc"
