/*
 * Checks the file functions that let Windows-style names, with backslashes and in any case, find
 * entries on a case-sensitive file system. A test that needs files builds its own Sandbox, fills
 * the folder "cwd" in it and then passes relative paths. That works because the sandbox's folder
 * is the current folder while the box exists, so the box has to be created before the first call.
 * The comparison test works on strings alone and needs no box.
 */
#include "platform/files.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::files::SystemFamily;
namespace files = platform::files;

namespace {

// Creates entries below the sandbox's current folder; a trailing '/' makes a folder.
void createEntries(const testsupport::Sandbox &box, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString relative = u"cwd/"_s + entry;
        const bool made = entry.endsWith(u'/') ? QDir().mkpath(box.path(relative))
                                               : box.writeFile(relative, "x");
        // On failure this returns from the helper alone. The calling test is marked as failed but
        // runs on, so later failures in it may just follow from the missing entry.
        QVERIFY2(made, qPrintable(entry));
    }
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void resolvePath_data();
    void resolvePath();
    void exists_data();
    void exists();
    void readTextFile_data();
    void readTextFile();
    void readTextFileUnreadable_data();
    void readTextFileUnreadable();
    void compareIgnoringCase_data();
    void compareIgnoringCase();
    void listCurrentFolder_data();
    void listCurrentFolder();
    void programAndCurrentFolder();
};

// The rows fix one rule per path component: an exact name wins, otherwise the first name in byte
// order that matches when case is ignored. From the first component without a match, the rest
// stays as typed, with its separators turned into slashes.
void TestFiles::resolvePath_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QStringList sale1{u"sale1/Sale1.INI"_s};
    QTest::newRow("case-only folder and file") << sale1 << false << u"SALE1/SALE1.ini"_s << u"sale1/Sale1.INI"_s;
    // "SALE1" comes first in byte order, so only an exact match picks "Sale1".
    const QStringList twoCases{u"Sale1/a.ini"_s, u"SALE1/a.ini"_s};
    QTest::newRow("exact folder wins") << twoCases << false << u"Sale1/A.INI"_s << u"Sale1/a.ini"_s;
    QTest::newRow("other exact folder") << twoCases << false << u"SALE1/A.INI"_s << u"SALE1/a.ini"_s;
    // Neither folder is spelled "sale1", so byte order decides: the second letter 'A' (0x41) sorts
    // before 'a' (0x61), which puts SALE1 ahead of Sale1.
    QTest::newRow("folded folder, first in byte order") << twoCases << false << u"sale1/a.ini"_s << u"SALE1/a.ini"_s;
    QTest::newRow("exact wins over earlier in byte order")
        << QStringList{u"ABC"_s, u"abc"_s} << false << u"abc"_s << u"abc"_s;
    // The entries are created in the opposite order, so a result that followed creation order
    // would be noticed: 'S' (0x53) sorts before 's' (0x73).
    QTest::newRow("first in byte order without exact")
        << QStringList{u"sAle1/"_s, u"SaLe1/"_s} << false << u"sale1"_s << u"SaLe1"_s;
    QTest::newRow("missing component stays missing")
        << sale1 << false << u"SALE1/Missing/X.ini"_s << u"sale1/Missing/X.ini"_s;
    QTest::newRow("missing first component") << sale1 << false << u"Nothing\\Here.ini"_s << u"Nothing/Here.ini"_s;
    QTest::newRow("backslash separators") << sale1 << false << u"SALE1\\SALE1.ini"_s << u"sale1/Sale1.INI"_s;
    QTest::newRow("nested folder") << QStringList{u"Data/Sub/Deep/file.txt"_s} << false
                                   << u"data/SUB/deep/FILE.TXT"_s << u"Data/Sub/Deep/file.txt"_s;
    // The dots are not collapsed, and the components after ".." are still matched against the
    // disk.
    QTest::newRow("dot components kept") << sale1 << false << u"./SALE1/../SALE1/sale1.ini"_s
                                         << u"./sale1/../sale1/Sale1.INI"_s;
    QTest::newRow("absolute path") << sale1 << true << u"SALE1/SALE1.ini"_s << u"sale1/Sale1.INI"_s;
    QTest::newRow("trailing separator") << sale1 << false << u"SALE1\\"_s << u"sale1/"_s;
    QTest::newRow("Chinese name") << QStringList{u"数据/Abc.ini"_s} << false << u"数据/ABC.INI"_s << u"数据/Abc.ini"_s;
    QTest::newRow("empty") << QStringList{} << false << QString() << QString();
}

void TestFiles::resolvePath()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, absolute);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    testsupport::Sandbox box;
    createEntries(box, entries);
    // Read after the box is created, since the box sets the current folder. The prefix stands on
    // both sides of the comparison, so it has to come back unchanged.
    const QString prefix = absolute ? QDir::currentPath() + u'/' : QString();
    QCOMPARE(files::resolvePath(prefix + input), prefix + expected);
}

void TestFiles::exists_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("file, other case") << u"SALE1\\SALE1.ini"_s << true << false;
    QTest::newRow("file, exact") << u"sale1/Sale1.INI"_s << true << false;
    QTest::newRow("folder is no file") << u"SALE1"_s << false << true;
    QTest::newRow("folder with trailing separator") << u"Sale1\\"_s << false << true;
    QTest::newRow("missing") << u"sale2/sale2.ini"_s << false << false;
    // A file in the middle of a path ends the search: the result is neither a file nor a folder,
    // and no error.
    QTest::newRow("file used as folder") << u"sale1/sale1.ini/x"_s << false << false;
    QTest::newRow("empty") << QString() << false << false;
}

void TestFiles::exists()
{
    QFETCH(QString, path);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
    testsupport::Sandbox box;
    createEntries(box, {u"sale1/Sale1.INI"_s});
    QCOMPARE(files::fileExists(path), isFile);
    QCOMPARE(files::folderExists(path), isFolder);
}

void TestFiles::readTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTF-8 with CRLF") << "[a]\r\nname=\xE4\xB8\xAD\xE6\x96\x87\r\n"_ba << u"[a]\r\nname=中文\r\n"_s;
    QTest::newRow("UTF-8 byte order mark dropped") << "\xEF\xBB\xBFkey=v"_ba << u"key=v"_s;
    // These bytes are not valid UTF-8: 0xD6 starts a two-byte sequence, but 0xD0 is no
    // continuation byte. The text therefore has to be read as GB18030.
    QTest::newRow("GB18030") << "name=\xD6\xD0\xCE\xC4\n"_ba << u"name=中文\n"_s;
    QTest::newRow("GB18030 four-byte character") << "\x81\x30\x81\x30"_ba << u"\u0080"_s;
    // The mark FF FE means little-endian, so 2D 4E is U+4E2D. The mark itself is not part of the
    // text.
    QTest::newRow("UTF-16 with byte order mark") << "\xFF\xFE\x2D\x4E\x87\x65"_ba << u"中文"_s;
    QTest::newRow("ASCII") << "plain text"_ba << u"plain text"_s;
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestFiles::readTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"cwd/Text.txt"_s, bytes));
    // Read under another case, as the callers do.
    QCOMPARE(files::readTextFile(u"TEXT.TXT"_s), expected);
}

void TestFiles::readTextFileUnreadable_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << u"missing.txt"_s;
    QTest::newRow("folder") << u"Folder"_s;
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that does not
    // look at the file type first could hang the test here.
    QTest::newRow("named pipe nobody writes to") << u"pipe.ini"_s;
    QTest::newRow("empty name") << QString();
}

void TestFiles::readTextFileUnreadable()
{
    QFETCH(QString, path);
    testsupport::Sandbox box;
    createEntries(box, {u"folder/inside.txt"_s});
    QCOMPARE(::mkfifo(QFile::encodeName(box.currentDir() + u"/pipe.ini"_s).constData(), 0600), 0);
    // An empty file gives the same result in readTextFile, so a caller cannot tell from the text
    // whether the file was empty or unreadable.
    QCOMPARE(files::readTextFile(path), QString());
}

void TestFiles::listCurrentFolder_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // "*." selects names without a dot, so data.old and .hidden are left out. Folders are listed
    // in square brackets.
    QTest::newRow("no extension: folders and dotless files")
        << u"*."_s << QStringList{u"readme"_s, u"[sale1]"_s, u"[Sale2]"_s};
    QTest::newRow("extension ignoring case") << u"*.txt"_s << QStringList{u"a.txt"_s, u"b.TXT"_s};
    // The order ignores case and the brackets: [data.old] stands between b.TXT and readme. Sorting
    // the bracketed text would put the folders together, because '[' comes before the lower-case
    // letters.
    QTest::newRow("everything")
        << u"*"_s
        << QStringList{u"[.hidden]"_s, u"a.txt"_s, u"b.TXT"_s, u"[data.old]"_s, u"readme"_s,
                       u"[sale1]"_s, u"[Sale2]"_s, u"Stowa.ini"_s, u"x.y.z"_s};
    // As on Windows, "*.*" does not require a dot: readme is listed too.
    QTest::newRow("star dot star includes dotless")
        << u"*.*"_s
        << QStringList{u"[.hidden]"_s, u"a.txt"_s, u"b.TXT"_s, u"[data.old]"_s, u"readme"_s,
                       u"[sale1]"_s, u"[Sale2]"_s, u"Stowa.ini"_s, u"x.y.z"_s};
    // The pattern is matched against the bare name: "SALE?" has five characters, as sale1 has,
    // while [sale1] has seven.
    QTest::newRow("question mark") << u"SALE?"_s << QStringList{u"[sale1]"_s, u"[Sale2]"_s};
    QTest::newRow("prefix and extension") << u"s*.INI"_s << QStringList{u"Stowa.ini"_s};
    QTest::newRow("inner star") << u"x*z"_s << QStringList{u"x.y.z"_s};
    QTest::newRow("no match") << u"nothing*"_s << QStringList{};
}

void TestFiles::listCurrentFolder()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    testsupport::Sandbox box;
    createEntries(box, {u"sale1/"_s, u"Sale2/"_s, u"data.old/"_s, u".hidden/"_s, u"readme"_s,
                        u"Stowa.ini"_s, u"b.TXT"_s, u"a.txt"_s, u"x.y.z"_s});
    QCOMPARE(files::listCurrentFolder(pattern), expected);
}

void TestFiles::compareIgnoringCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // -1, 0, 1

    QTest::newRow("letters in either case") << u"Sale1"_s << u"sALE1"_s << 0;
    QTest::newRow("a prefix first") << u"SALE"_s << u"sale1"_s << -1;
    QTest::newRow("bracket before letters") << u"[zeta]"_s << u"alpha"_s << -1;
    // Shows the direction of folding: '_' (0x5F) comes before 'z' (0x7A) but after 'Z' (0x5A), so
    // folding to upper case would reverse the result.
    QTest::newRow("underscore before letters, which fold to lower case") << u"A_"_s << u"AZ"_s << -1;
    QTest::newRow("Unicode case beyond ASCII") << u"ÄRA"_s << u"ära"_s << 0;
    // Plain lower-casing leaves the long s as it is, so this row needs real case folding.
    QTest::newRow("long s folds to s") << u"ſa"_s << u"SA"_s << 0;
    QTest::newRow("non-ASCII after ASCII") << u"Ab"_s << u"aé"_s << -1;
}

void TestFiles::compareIgnoringCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const int ab = files::compareIgnoringCase(a, b);
    const int ba = files::compareIgnoringCase(b, a);
    // Reduces the result to its sign, since its size is not fixed: 7 becomes 1 and -3 becomes -1.
    QCOMPARE((ab > 0) - (ab < 0), order);
    QCOMPARE((ba > 0) - (ba < 0), -order);
}

void TestFiles::programAndCurrentFolder()
{
    testsupport::Sandbox box;
    // The canonical path is compared because the sandbox may lie below a symbolic link, which the
    // expected current folder has resolved.
    QCOMPARE(files::currentFolder(), QFileInfo(box.currentDir()).canonicalFilePath());

    const QString program = files::programFile();
    // Ties the test to the name of its executable: renaming the build target breaks this line and
    // the folder check below.
    QVERIFY2(program.endsWith(u"/tst_files"_s), qPrintable(program));
    QVERIFY(files::fileExists(program));
    const QString folder = files::programFolder();
    QVERIFY(!folder.endsWith(u'/'));
    QCOMPARE(folder + u"/tst_files"_s, program);
    QVERIFY(files::folderExists(folder));

    QCOMPARE(files::systemFamily(), SystemFamily::Unix);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
