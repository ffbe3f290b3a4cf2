/*
 * Checks how the program folder is cut from a program path, first with fixed strings through
 * programFolderOf, then for the running test itself through uf_getpath.
 */
#include "stowa/uf_getpath.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestUfGetpath : public QObject
{
    Q_OBJECT

private slots:
    void programFolderOf_data();
    void programFolderOf();
    void runningProgram();
};

void TestUfGetpath::programFolderOf_data()
{
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("folder");

    QTest::newRow("nested folder") << u"/opt/apps/loader/stowa"_s << u"/opt/apps/loader"_s;
    // The result is empty, not "/": the folder comes without its final slash, so a caller can
    // append "/name".
    QTest::newRow("root folder") << u"/stowa"_s << u""_s;
    QTest::newRow("one folder deep") << u"/usr/stowa"_s << u"/usr"_s;
    QTest::newRow("comma in a folder name") << u"/srv/a,b/stowa"_s << u"/srv/a,b"_s;
    QTest::newRow("blank and Chinese in names") << u"/home/用户/my tools/stowa"_s << u"/home/用户/my tools"_s;
    QTest::newRow("no folder at all") << u"stowa"_s << u""_s;
}

void TestUfGetpath::programFolderOf()
{
    QFETCH(QString, programFile);
    QFETCH(QString, folder);
    QCOMPARE(stowa::programFolderOf(programFile), folder);
}

void TestUfGetpath::runningProgram()
{
    const QString folder = stowa::uf_getpath();
    QCOMPARE(folder, QCoreApplication::applicationDirPath());
    QVERIFY(!folder.endsWith(u'/'));
    // Depends on the test executable being called tst_uf_getpath.
    QVERIFY(QFile::exists(folder + u"/tst_uf_getpath"_s));
}

QTEST_GUILESS_MAIN(TestUfGetpath)
#include "tst_uf_getpath.moc"
