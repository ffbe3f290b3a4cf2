/*
 * Checks how the stowa parameter readers find INI files from the current folder and what they
 * return when a file, section or key is absent. Qt Test runs a _data slot first, then the slot of
 * the same name once for each row. A row lays out its file or folder in a fresh sandbox, calls the
 * reader and compares the returned text. Folder, file, section and key names are expected to match
 * in any letter case, while values come back in the case they were written.
 */
#include "stowa/parameter_files.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestParameterFiles : public QObject
{
    Q_OBJECT

private slots:
    void parameterFile();
    void readDbType_data();
    void readDbType();
    void readDbLoc_data();
    void readDbLoc();
    void readDbEgPath_data();
    void readDbEgPath();
};

void TestParameterFiles::parameterFile()
{
    // The name serves as both folder and file stem, and the result is a relative path, which is
    // why the other tests write below cwd/.
    QCOMPARE(stowa::parameterFile(u"SALE1"_s), u"SALE1/SALE1.ini"_s);
}

void TestParameterFiles::readDbType_data()
{
    QTest::addColumn<QString>("fileOnDisk"); // below the current folder; empty: no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dbType");

    QTest::newRow("as written") << u"SALE1/SALE1.ini"_s << "[System]\nDBTYPE=fdb\nDBLOC=1\n"_ba << u"SALE1"_s
                                << u"fdb"_s;
    // The line ends are CRLF here as well; the carriage return must not end up in the value.
    QTest::newRow("section and key in other case")
        << u"SALE1/SALE1.ini"_s << "[system]\r\ndbtype=MYSQL\r\n"_ba << u"SALE1"_s << u"MYSQL"_s;
    QTest::newRow("folder and file in lower case")
        << u"sale1/sale1.ini"_s << "[System]\nDBTYPE=DB\n"_ba << u"SALE1"_s << u"DB"_s;
    QTest::newRow("file name in upper case")
        << u"sale2/SALE2.INI"_s << "[System]\nDBTYPE=MDB\n"_ba << u"SALE2"_s << u"MDB"_s;
    QTest::newRow("Chinese name") << u"销售/销售.ini"_s << "[System]\nDBTYPE=DB2\n"_ba << u"销售"_s << u"DB2"_s;
    QTest::newRow("key absent") << u"SALE1/SALE1.ini"_s << "[System]\nDBLOC=1\n"_ba << u"SALE1"_s << QString();
    QTest::newRow("key of another section")
        << u"SALE1/SALE1.ini"_s << "[Other]\nDBTYPE=DB\n"_ba << u"SALE1"_s << QString();
    // Asking for SALE12 must not pick up SALE1/SALE1.ini: a shared beginning is not a match.
    QTest::newRow("file of another database")
        << u"SALE1/SALE1.ini"_s << "[System]\nDBTYPE=DB\n"_ba << u"SALE12"_s << QString();
    QTest::newRow("no file") << QString() << QByteArray() << u"SALE1"_s << QString();
    QTest::newRow("empty name") << QString() << QByteArray() << QString() << QString();
}

void TestParameterFiles::readDbType()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, dbType);
    // The box has to outlive the read, since readDbType gets no folder and finds the file through
    // the current one.
    testsupport::Sandbox box;
    if (!fileOnDisk.isEmpty())
        QVERIFY(box.writeFile(u"cwd/"_s + fileOnDisk, bytes));
    // QCOMPARE takes a null and an empty QString as equal, so rows expecting QString() do not tell
    // the two apart.
    QCOMPARE(stowa::readDbType(name), dbType);
}

void TestParameterFiles::readDbLoc_data()
{
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dbLoc");
    QTest::addColumn<bool>("offered");

    const QString ini = u"SALE1/SALE1.ini"_s;
    QTest::newRow("1") << ini << "[System]\nDBLOC=1\n"_ba << u"1"_s << true;
    QTest::newRow("0") << ini << "[System]\nDBLOC=0\n"_ba << u"0"_s << false;
    QTest::newRow("yes") << ini << "[System]\nDBLOC=yes\n"_ba << u"yes"_s << false;
    QTest::newRow("2") << ini << "[System]\nDBLOC=2\n"_ba << u"2"_s << false;
    // The value is compared as text, not as a number: 01 is returned unchanged and does not count
    // as 1.
    QTest::newRow("01") << ini << "[System]\nDBLOC=01\n"_ba << u"01"_s << false;
    // A key without a value gives an empty string; the fallback 0 is for a key that is absent, as
    // two rows below.
    QTest::newRow("empty") << ini << "[System]\nDBLOC=\n"_ba << QString() << false;
    QTest::newRow("blanks dropped by the reader") << ini << "[System]\nDBLOC =  1 \n"_ba << u"1"_s << true;
    QTest::newRow("absent") << ini << "[System]\nDBTYPE=DB\n"_ba << u"0"_s << false;
    QTest::newRow("lower-case folder") << u"sale1/sale1.ini"_s << "[System]\nDBLOC=1\n"_ba << u"1"_s << true;
    // The trailing slash tells readDbLoc() to create a folder instead of writing a file.
    QTest::newRow("no file, folder only") << u"SALE1/"_s << QByteArray() << u"0"_s << false;
    // The path exists but is a folder, and the result must be the same 0 as for a missing file.
    QTest::newRow("a folder where the file should be") << u"SALE1/SALE1.ini/"_s << QByteArray() << u"0"_s << false;
}

void TestParameterFiles::readDbLoc()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dbLoc);
    QFETCH(bool, offered);
    testsupport::Sandbox box;
    if (fileOnDisk.endsWith(u'/'))
        QVERIFY(QDir(box.currentDir()).mkpath(fileOnDisk));
    else
        QVERIFY(box.writeFile(u"cwd/"_s + fileOnDisk, bytes));
    QCOMPARE(stowa::readDbLoc(u"SALE1"_s), dbLoc);
    // Reads the same file as the line above, so each row ties the flag to the text: offered is
    // true just where dbLoc is 1.
    QCOMPARE(stowa::isOfferedUnregistered(u"SALE1"_s), offered);
}

void TestParameterFiles::readDbEgPath_data()
{
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dbEgPath");

    QTest::newRow("asa8") << u"norvix.ini"_s << "[STOWA]\nDBEgPath=asa8\n"_ba << u"asa8"_s;
    QTest::newRow("file, section and key in other case")
        << u"NORVIX.INI"_s << "[stowa]\r\ndbegpath=asa8\r\n"_ba << u"asa8"_s;
    QTest::newRow("empty") << u"norvix.ini"_s << "[STOWA]\nDBEgPath=\n"_ba << QString();
    QTest::newRow("absent") << u"norvix.ini"_s << "[STOWA]\nOther=x\n"_ba << QString();
    QTest::newRow("key of another section") << u"norvix.ini"_s << "[TETHRA]\nDBEgPath=asa8\n"_ba << QString();
    QTest::newRow("no file") << QString() << QByteArray() << QString();
    // This reader takes no database name and looks in the current folder itself, not in a folder
    // below it.
    QTest::newRow("file in a sub-folder is not read") << u"asa8/norvix.ini"_s << "[STOWA]\nDBEgPath=asa8\n"_ba
                                                      << QString();
}

void TestParameterFiles::readDbEgPath()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dbEgPath);
    testsupport::Sandbox box;
    if (!fileOnDisk.isEmpty())
        QVERIFY(box.writeFile(u"cwd/"_s + fileOnDisk, bytes));
    QCOMPARE(stowa::readDbEgPath(), dbEgPath);
}

QTEST_GUILESS_MAIN(TestParameterFiles)
#include "tst_parameter_files.moc"
