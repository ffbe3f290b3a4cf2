/*
 * Checks how readProfileValue finds one value in an INI file by section and key, and when it falls
 * back to the default passed in. Each data row gives the file to create, the file name to ask for,
 * the lookup and the expected text; the test writes the file into a fresh sandbox and compares. A
 * further test reads through a full path instead of one below the current folder.
 */
#include "platform/profile.h"
#include "tests/support/sandbox.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestProfile : public QObject
{
    Q_OBJECT

private slots:
    void readProfileValue_data();
    void readProfileValue();
    void absolutePath();
};

void TestProfile::readProfileValue_data()
{
    QTest::addColumn<QString>("fileOnDisk"); // below the current folder; empty: no file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileRead");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString ini = u"sale1/sale1.ini"_s;
    const QByteArray plain = "[Database]\nServer=host1\nName=sale\n[Other]\nPort=5432\n";
    QTest::newRow("CRLF file") << ini << "[Database]\r\nServer=host1\r\nName=sale\r\n"_ba << ini
                               << u"Database"_s << u"Name"_s << u"sale"_s;
    QTest::newRow("UTF-8 Chinese section and value")
        << ini << "[\xE6\x95\xB0\xE6\x8D\xAE]\nname=\xE4\xB8\xAD\xE6\x96\x87\xE5\xBA\x93\n"_ba << ini
        << u"数据"_s << u"name"_s << u"中文库"_s;
    // The mark stands directly before the first header; unless it is dropped, that line does not
    // begin with a bracket and the section is missed.
    QTest::newRow("UTF-8 with byte order mark") << ini << "\xEF\xBB\xBF[Database]\r\nName=sale\r\n"_ba
                                                << ini << u"Database"_s << u"Name"_s << u"sale"_s;
    // The bytes of the value are not valid UTF-8, so the reader has to fall back to GB18030.
    QTest::newRow("GB18030 Chinese value") << ini << "[db]\r\nname=\xD6\xD0\xCE\xC4\r\n"_ba << ini
                                           << u"db"_s << u"name"_s << u"中文"_s;
    QTest::newRow("section and key ignore case") << ini << plain << ini << u"DATABASE"_s << u"sErVeR"_s
                                                 << u"host1"_s;
    QTest::newRow("value trimmed") << ini << "[a]\n  key  =   spaced value \t\r\n"_ba << ini << u"a"_s
                                   << u"key"_s << u"spaced value"_s;
    // Blanks are trimmed outside the quotes but kept inside them.
    QTest::newRow("quotes dropped") << ini << "[a]\nkey= \"quoted value \" \n"_ba << ini << u"a"_s
                                    << u"key"_s << u"quoted value "_s;
    QTest::newRow("comment line skipped") << ini << "[a]\n;key=commented\n  ; key=too\nkey=real\n"_ba << ini
                                          << u"a"_s << u"key"_s << u"real"_s;
    // The later [A] is the same section as [a], so key has three candidates and the earliest in
    // the file is taken.
    QTest::newRow("first occurrence wins") << ini << "[a]\nkey=first\nkey=second\n[A]\nkey=third\n"_ba
                                           << ini << u"a"_s << u"key"_s << u"first"_s;
    // The first [a] lacks the key, so the search has to go on past [b] to [ A ], whose name
    // matches once blanks and case are ignored.
    QTest::newRow("repeated section searched") << ini << "[a]\nx=1\n[b]\nkey=b\n[ A ]\nkey=again\n"_ba
                                               << ini << u"a"_s << u"key"_s << u"again"_s;
    QTest::newRow("key ends at first equals") << ini << "[a]\nconn = DSN=x;UID=y\n"_ba << ini << u"a"_s
                                              << u"conn"_s << u"DSN=x;UID=y"_s;
    // The default is a non-empty text, so this row tells a key with nothing after the equals sign
    // from a missing key.
    QTest::newRow("empty value is a value") << ini << "[a]\nkey=\n"_ba << ini << u"a"_s << u"key"_s
                                            << QString();
    QTest::newRow("line without equals") << ini << "[a]\nkey\n"_ba << ini << u"a"_s << u"key"_s
                                         << u"default"_s;
    QTest::newRow("key of another section") << ini << plain << ini << u"Database"_s << u"Port"_s
                                            << u"default"_s;
    QTest::newRow("missing section") << ini << plain << ini << u"Nothing"_s << u"Server"_s << u"default"_s;
    QTest::newRow("missing key") << ini << plain << ini << u"Database"_s << u"User"_s << u"default"_s;
    QTest::newRow("missing file") << QString() << QByteArray() << ini << u"Database"_s << u"Server"_s
                                  << u"default"_s;
    // Folder and file differ in case from those on disk and the separator is a backslash, so both
    // have to be mapped to the real path.
    QTest::newRow("relative path in other case")
        << u"Sale1/Sale1.INI"_s << plain << u"SALE1\\SALE1.ini"_s << u"Database"_s << u"Server"_s
        << u"host1"_s;
    QTest::newRow("bare file name") << u"Norvix.ini"_s << plain << u"norvix.INI"_s << u"Other"_s
                                    << u"port"_s << u"5432"_s;
}

void TestProfile::readProfileValue()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileRead);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    testsupport::Sandbox box;
    if (!fileOnDisk.isEmpty())
        QVERIFY(box.writeFile(u"cwd/"_s + fileOnDisk, bytes));
    QCOMPARE(platform::readProfileValue(fileRead, section, key, u"default"_s), expected);
}

void TestProfile::absolutePath()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"elsewhere/Params.ini"_s, "[Load]\nPath=/data/sale1\n"));
    // Case is ignored in the folder as well as in the file name of an absolute path.
    const QString file = box.path(u"ELSEWHERE/params.ini"_s);
    QCOMPARE(platform::readProfileValue(file, u"load"_s, u"path"_s, QString()), u"/data/sale1"_s);
}

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
