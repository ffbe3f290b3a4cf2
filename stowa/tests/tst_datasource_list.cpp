/*
 * Checks the functions behind the data source list as plain data, without a window. They build the
 * two lists from odbc.ini and the folders of the current directory, look up the texts for an
 * entry, and test a name against the registered ones. Apart from the last check and the help text,
 * a test writes its files into a fresh sandbox, makes a registry and compares what is returned.
 * Entries carry a shown name and a data source name, and firstEntryAfterBuild() passes such a pair
 * on to selectionTexts() as a caller would.
 */
#include "platform/files.h"
#include "platform/registry/registry.h"
#include "stowa/datasource_list.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Files below the current folder; a name ending in '/' is a folder without files.
using Files = QMap<QString, QByteArray>;

// Gives up at the first entry that cannot be made and returns false, which callers check with
// QVERIFY. For a folder entry the map's value is ignored.
bool makeCurrentFolder(const testsupport::Sandbox &box, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The sandbox writes files relative to its root, where cwd/ is the current folder; mkpath
        // works from that folder itself.
        const bool made = it.key().endsWith(u'/') ? QDir(box.currentDir()).mkpath(it.key())
                                                  : box.writeFile(u"cwd/"_s + it.key(), it.value());
        if (!made)
            return false;
    }
    return true;
}

// Turns entries into texts such as SALE1:2, which QCOMPARE can compare and print. The data source
// behind an entry is left out here; dataSourceNames() compares it.
QStringList shown(const QList<stowa::ListEntry> &entries)
{
    QStringList out;
    for (const stowa::ListEntry &e : entries)
        out.append(e.name + u':' + QString::number(e.picture));
    return out;
}

} // namespace

class TestDataSourceList : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void dataSourceNames_data();
    void dataSourceNames();
    void details_data();
    void details();
    void selection_data();
    void selection();
    void firstEntryAfterBuild();
    void isRegisteredName_data();
    void isRegisteredName();
    void helpText();
};

// Picture 1 marks a data source registered in odbc.ini, and 2 one that only a folder's parameter
// file offers. plb_1 shows names in upper case, while plb_2 holds the registered ones in the
// spelling and order of odbc.ini.
void TestDataSourceList::build_data()
{
    QTest::addColumn<QByteArray>("odbcIni"); // empty: no file
    QTest::addColumn<bool>("odbcIniIsFolder");
    QTest::addColumn<Files>("folders");
    QTest::addColumn<QStringList>("plb_1"); // "name:picture"
    QTest::addColumn<QStringList>("plb_2");
    // 0 as soon as plb_1 has an entry, -1 when it is empty.
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<bool>("raiseSelectionChanged");

    // The parameter file that gets its folder listed. DBLOC decides, as the rows without DBTYPE
    // show.
    const QByteArray dbloc1 = "[System]\nDBTYPE=DB\nDBLOC=1\n";
    QTest::newRow("DatabaseName equal to the name ignoring case")
        << "[abc]\nDriver=/opt/libdbodbc9.so\nDatabaseName=ABC\n"_ba << false << Files()
        << QStringList{u"ABC:1"_s} << QStringList{u"abc"_s} << 0 << true;
    // DEF has another DatabaseName and GHI has none, so neither may be listed. DEF comes right
    // after a match, whose result must not carry over to it.
    QTest::newRow("other or no DatabaseName, also right after a listed key")
        << "[ABC]\nDatabaseName=abc\n[DEF]\nDatabaseName=xyz\n[GHI]\nDriver=/opt/libdbodbc9.so\n"_ba << false
        << Files() << QStringList{u"ABC:1"_s} << QStringList{u"ABC"_s} << 0 << true;
    // Bytes that are not valid UTF-8 stand before the ASCII section, which has to be listed all
    // the same.
    QTest::newRow("GB18030 lines of another program")
        << "; \xCF\xFA\xCA\xDB\n[\xB2\xC6\xCE\xF1]\nDescription=\xD6\xD0\xCE\xC4\n[ABC]\nDatabaseName=ABC\n"_ba << false
        << Files() << QStringList{u"ABC:1"_s} << QStringList{u"ABC"_s} << 0 << true;
    // This section is an index of names, not a data source. ABC is listed once, through its own
    // section.
    QTest::newRow("ODBC Data Sources never")
        << "[ODBC Data Sources]\nABC=SQL Anywhere 9.0\n[ABC]\nDatabaseName=ABC\n"_ba << false << Files()
        << QStringList{u"ABC:1"_s} << QStringList{u"ABC"_s} << 0 << true;
    // A missing odbc.ini is no error: the folder is listed, plb_2 stays empty, and the selection
    // change is raised.
    QTest::newRow("folder with DBLOC=1") << QByteArray() << false << Files{{u"SALE1/SALE1.ini"_s, dbloc1}}
                                         << QStringList{u"SALE1:2"_s} << QStringList() << 0 << true;
    QTest::newRow("lower-case folder and file")
        << QByteArray() << false << Files{{u"sale1/sale1.ini"_s, dbloc1}} << QStringList{u"SALE1:2"_s}
        << QStringList() << 0 << true;
    // The parameter file is found whatever the case of its name, also on a file system that tells
    // cases apart.
    QTest::newRow("file name in other case")
        << QByteArray() << false << Files{{u"sale1/SALE1.INI"_s, dbloc1}} << QStringList{u"SALE1:2"_s}
        << QStringList() << 0 << true;
    QTest::newRow("Chinese folder name") << QByteArray() << false
                                         << Files{{u"销售/销售.ini"_s, dbloc1}} << QStringList{u"销售:2"_s}
                                         << QStringList() << 0 << true;
    // Blanks around the name and the value are dropped, so the value compared is a plain 1.
    QTest::newRow("DBLOC trimmed by the profile reader")
        << QByteArray() << false << Files{{u"SALE1/SALE1.ini"_s, "[System]\nDBLOC = 1 \n"_ba}}
        << QStringList{u"SALE1:2"_s} << QStringList() << 0 << true;
    // The value is compared as text: 01 is not taken for 1. The file also has to carry its
    // folder's name, which turns down SWRONG, and NOTES is a file rather than a folder, so its
    // DBLOC line does not count.
    QTest::newRow("DBLOC=0, yes, 2, 01, absent, other section, no file")
        << QByteArray() << false
        << Files{{u"S0/S0.ini"_s, "[System]\nDBLOC=0\n"_ba},
                 {u"SYES/SYES.ini"_s, "[System]\nDBLOC=yes\n"_ba},
                 {u"S2/S2.ini"_s, "[System]\nDBLOC=2\n"_ba},
                 {u"S01/S01.ini"_s, "[System]\nDBLOC=01\n"_ba},
                 {u"SNONE/SNONE.ini"_s, "[System]\nDBTYPE=DB\n"_ba},
                 {u"SOTHER/SOTHER.ini"_s, "[Other]\nDBLOC=1\n"_ba},
                 {u"SEMPTY/"_s, {}},
                 {u"SWRONG/other.ini"_s, dbloc1},
                 {u"NOTES"_s, "DBLOC=1\n"_ba}}
        << QStringList() << QStringList() << -1 << true;
    // The folder and the data source are one name in different case. The registered entry stays
    // with picture 1, and no second one with picture 2 is added.
    QTest::newRow("folder that is registered too, listed once")
        << "[sale1]\nDatabaseName=SALE1\n"_ba << false << Files{{u"SALE1/SALE1.ini"_s, dbloc1}}
        << QStringList{u"SALE1:1"_s} << QStringList{u"sale1"_s} << 0 << true;
    // Names are compared whole: SALE1 is contained in SALE12 and still has to be added as a folder
    // entry.
    QTest::newRow("SALE1 listed while SALE12 is registered")
        << "[SALE12]\nDatabaseName=SALE12\n"_ba << false << Files{{u"SALE1/SALE1.ini"_s, dbloc1}}
        << QStringList{u"SALE12:1"_s, u"SALE1:2"_s} << QStringList{u"SALE12"_s} << 0 << true;
    // Registered entries end up in plb_1 in reverse order of the file, while plb_2 keeps the
    // file's order.
    QTest::newRow("SALE12 and SALE1 both registered")
        << "[SALE12]\nDatabaseName=SALE12\n[SALE1]\nDatabaseName=SALE1\n"_ba << false << Files()
        << QStringList{u"SALE1:1"_s, u"SALE12:1"_s} << QStringList{u"SALE12"_s, u"SALE1"_s} << 0 << true;
    // Folder B is the registered b and adds nothing. AA and bb follow below the registered
    // entries, and bb is shown as BB.
    QTest::newRow("registered A, B, C end up C, B, A above the folders")
        << "[A]\nDatabaseName=A\n[b]\nDatabaseName=b\n[C]\nDatabaseName=c\n"_ba << false
        << Files{{u"AA/AA.ini"_s, dbloc1}, {u"bb/bb.ini"_s, dbloc1}, {u"B/B.ini"_s, dbloc1}}
        << QStringList{u"C:1"_s, u"B:1"_s, u"A:1"_s, u"AA:2"_s, u"BB:2"_s}
        << QStringList{u"A"_s, u"b"_s, u"C"_s} << 0 << true;
    {
        // Enough folders to be read in parts: each keeps its own answer,
        // those at the parts' edges too.
        Files many;
        // The expected list grows along with the files: the registered entry first, then the
        // offered folders in ascending order.
        QStringList offered{u"SALE1:1"_s};
        for (int i = 0; i < 517; ++i) {
            // Three digits with leading zeros make the order by name equal the order by number: 7
            // gives F007, which sorts before F010.
            const QString name = u"F%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            // Of i = 0 to 516 every third folder is offered, F000, F003 and so on up to F516,
            // which makes 173. The others have DBLOC=0 or no file at all, so an answer given to
            // the wrong folder changes the list.
            if (i % 3 == 0) {
                many.insert(name + u'/' + name + u".ini"_s, dbloc1);
                offered.append(name + u":2"_s);
            } else if (i % 3 == 1) {
                many.insert(name + u'/' + name + u".ini"_s, "[System]\nDBLOC=0\n"_ba);
            } else {
                many.insert(name + u'/', {});
            }
        }
        QTest::newRow("517 folders, every third offered")
            << "[SALE1]\nDatabaseName=SALE1\n"_ba << false << many << offered << QStringList{u"SALE1"_s} << 0 << true;
    }
    // The driver manager folds ASCII only, so these are two data sources; the
    // first one of the name is moved twice and the other stays as spelled.
    QTest::newRow("names differing in non-ASCII case only")
        << "[Ä]\nDatabaseName=Ä\n[X]\nDatabaseName=X\n[ä]\nDatabaseName=ä\n"_ba << false << Files()
        << QStringList{u"Ä:1"_s, u"X:1"_s, u"ä:1"_s} << QStringList{u"Ä"_s, u"X"_s, u"ä"_s} << 0 << true;
    // Folders are matched to registered names with full Unicode case folding, unlike data sources
    // among themselves: CAFÉ1 is café1, so the folder adds no entry.
    QTest::newRow("folder that is registered too in another Unicode case, listed once")
        << "[café1]\nDatabaseName=café1\n"_ba << false << Files{{u"CAFÉ1/CAFÉ1.ini"_s, dbloc1}}
        << QStringList{u"CAFÉ1:1"_s} << QStringList{u"café1"_s} << 0 << true;
    // When odbc.ini exists but cannot be read, the folder with DBLOC=1 is not listed either, and
    // no selection change is raised.
    QTest::newRow("unreadable odbc.ini leaves both lists empty")
        << QByteArray() << true << Files{{u"SALE1/SALE1.ini"_s, dbloc1}} << QStringList() << QStringList()
        << -1 << false;
    // Also an empty list with row -1, but without an error, so the selection change is raised.
    QTest::newRow("nothing at all") << QByteArray() << false << Files() << QStringList() << QStringList() << -1
                                    << true;
}

void TestDataSourceList::build()
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(bool, odbcIniIsFolder);
    QFETCH(Files, folders);
    QFETCH(QStringList, plb_1);
    QFETCH(QStringList, plb_2);
    QFETCH(int, selectedRow);
    QFETCH(bool, raiseSelectionChanged);

    testsupport::Sandbox box;
    QVERIFY(box.isValid());
    // A folder in the place of odbc.ini makes reading fail whatever rights the user has, which
    // removing file permissions would not do for root.
    if (odbcIniIsFolder)
        QVERIFY(QDir().mkpath(box.odbcIni()));
    else if (!odbcIni.isEmpty())
        QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, odbcIni));
    QVERIFY(makeCurrentFolder(box, folders));

    // Made after the files, so that it cannot have taken up an earlier state.
    platform::Registry registry;
    const stowa::DataSourceList list =
        stowa::buildDataSourceList(registry, platform::files::listCurrentFolder(u"*."_s));
    QCOMPARE(shown(list.plb_1), plb_1);
    QCOMPARE(list.plb_2, plb_2);
    QCOMPARE(list.selectedRow, selectedRow);
    QCOMPARE(list.raiseSelectionChanged, raiseSelectionChanged);
}

void TestDataSourceList::dataSourceNames_data()
{
    QTest::addColumn<QByteArray>("odbcIni");
    QTest::addColumn<Files>("folders");
    QTest::addColumn<QStringList>("entries"); // "shown=acted on"

    // Full-width letters have upper and lower case as well, so the shown name differs from the one
    // in odbc.ini. Acting on the shown name would miss the data source, as the driver manager
    // folds ASCII only.
    QTest::newRow("full-width letters") << "[ｓａｌｅ]\nDatabaseName=ｓａｌｅ\n"_ba << Files()
                                        << QStringList{u"ＳＡＬＥ=ｓａｌｅ"_s};
    QTest::newRow("accented and Cyrillic")
        << "[café]\nDatabaseName=café\n[склад]\nDatabaseName=склад\n"_ba << Files()
        << QStringList{u"СКЛАД=склад"_s, u"CAFÉ=café"_s};
    // The folder has no spelling in odbc.ini, so its entry uses the upper-cased name for both
    // parts.
    QTest::newRow("ASCII key in lower case, and a folder")
        << "[sale1]\nDatabaseName=SALE1\n"_ba << Files{{u"archive/archive.ini"_s, "[System]\nDBLOC=1\n"_ba}}
        << QStringList{u"SALE1=sale1"_s, u"ARCHIVE=ARCHIVE"_s};
    // Upper-cased, "straße" is spelled as the folder is: both stay listed.
    QTest::newRow("upper case that folds anew, beside a folder of that name")
        << "[straße]\nDatabaseName=straße\n"_ba << Files{{u"strasse/strasse.ini"_s, "[System]\nDBLOC=1\n"_ba}}
        << QStringList{u"STRASSE=straße"_s, u"STRASSE=STRASSE"_s};
    // The Kelvin sign (U+212A) folds to an ASCII "k": the folder is that data source.
    QTest::newRow("name that folds to ASCII, beside a folder of that name, listed once")
        << "[\u212ASALE]\nDatabaseName=\u212ASALE\n"_ba << Files{{u"ksale/ksale.ini"_s, "[System]\nDBLOC=1\n"_ba}}
        << QStringList{u"\u212ASALE=\u212ASALE"_s};
    // DatabaseName is compared with the section's name by ASCII case only. These two differ in
    // full-width case, so the data source is not listed.
    QTest::newRow("DatabaseName equal in Unicode case only is no mark")
        << "[ｒｅｐ]\nDatabaseName=ＲＥＰ\n"_ba << Files() << QStringList();
}

// The list shows names upper-cased; what is done to an entry is done to the
// data source of the name odbc.ini knows.
void TestDataSourceList::dataSourceNames()
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(Files, folders);
    QFETCH(QStringList, entries);

    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, odbcIni));
    QVERIFY(makeCurrentFolder(box, folders));
    platform::Registry registry;
    const stowa::DataSourceList list =
        stowa::buildDataSourceList(registry, platform::files::listCurrentFolder(u"*."_s));
    QStringList actual;
    // Both halves are compared, so a wrong spelling shows up even where the names differ in case
    // alone.
    for (const stowa::ListEntry &e : list.plb_1)
        actual.append(e.name + u'=' + e.dataSource);
    QCOMPARE(actual, entries);
}

void TestDataSourceList::details_data()
{
    QTest::addColumn<QByteArray>("odbcIni");
    QTest::addColumn<QString>("is_con");
    QTest::addColumn<QString>("st_2");
    QTest::addColumn<QString>("st_11");

    // SALE1 and SALE3 have both file values, and the one their type must not use holds a wrong
    // path. Reading the wrong value therefore shows in st_2 instead of passing unnoticed.
    const QByteArray sources = "[SALE1]\nDatabaseName=SALE1\ndbTYPE=FDB\nDbname=/srv/vantry/SALE1.fdb\n"
                               "DatabaseFile=/srv/vantry/wrong.db\n"
                               "[sale2]\nDatabaseName=sale2\ndbType=fdb\nDbname=/srv/vantry/sale2.fdb\n"
                               "[SALE3]\nDatabaseName=SALE3\ndbTYPE=DB\nDatabaseFile=/srv/vantry/SALE3.db\n"
                               "Dbname=/srv/vantry/wrong.fdb\n"
                               "[SALE4]\nDatabaseName=Sale4\ndbTYPE=MDB\nDatabaseFile=/srv/vantry/SALE4.mdb\n"
                               "[SALE5]\nDatabaseName=SALE5\nDatabaseFile=/srv/vantry/SALE5.db\n"
                               "[SALE6]\nDatabaseName=SALE6\ndbTYPE=DB\n"
                               "[销售]\nDatabaseName=销售\ndbTYPE=DB\nDatabaseFile=/数据/销售.db\n"_ba;
    // FDB takes its path from Dbname; the other types, and a missing one, take it from
    // DatabaseFile.
    QTest::newRow("FDB reads Dbname") << sources << u"SALE1"_s << u"/srv/vantry/SALE1.fdb"_s << u"SALE1"_s;
    // The data source, the value name and the type are all matched without regard to case: SALE2
    // finds [sale2], and dbType=fdb counts as FDB. st_11 then shows DatabaseName as the file
    // spells it.
    QTest::newRow("fdb under dbType, name in other case")
        << sources << u"SALE2"_s << u"/srv/vantry/sale2.fdb"_s << u"sale2"_s;
    QTest::newRow("DB reads DatabaseFile") << sources << u"SALE3"_s << u"/srv/vantry/SALE3.db"_s << u"SALE3"_s;
    QTest::newRow("MDB reads DatabaseFile") << sources << u"SALE4"_s << u"/srv/vantry/SALE4.mdb"_s << u"Sale4"_s;
    QTest::newRow("no type reads DatabaseFile")
        << sources << u"SALE5"_s << u"/srv/vantry/SALE5.db"_s << u"SALE5"_s;
    // A missing path leaves st_2 empty without affecting the name in st_11.
    QTest::newRow("no file value") << sources << u"SALE6"_s << QString() << u"SALE6"_s;
    QTest::newRow("Chinese name and path") << sources << u"销售"_s << u"/数据/销售.db"_s << u"销售"_s;
    // An unknown or empty name gives empty texts, not an error.
    QTest::newRow("no such data source") << sources << u"SALE9"_s << QString() << QString();
    QTest::newRow("nothing selected") << sources << QString() << QString() << QString();
}

void TestDataSourceList::details()
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(QString, is_con);
    QFETCH(QString, st_2);
    QFETCH(QString, st_11);

    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s, odbcIni));
    platform::Registry registry;
    const stowa::DataSourceDetails details = stowa::dataSourceDetails(registry, is_con);
    QCOMPARE(details.st_2, st_2);
    QCOMPARE(details.st_11, st_11);
    // No connection is made for the details, so there is no version to show.
    QCOMPARE(details.st_12, QString());
    // The blank after the colon belongs to this text; the one from selectionTexts() ends with the
    // colon.
    QCOMPARE(details.st_8, u"提示: "_s);
}

// The models key is the entry's name without its last three characters, followed by _man:
// SALEABC001 gives SALEABC_man. Its Appname is shown in st_7, and a fixed text takes its place
// when there is none.
void TestDataSourceList::selection_data()
{
    QTest::addColumn<QString>("modelKey"); // below ...\Corvane\models; empty: none written
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("st_2");
    QTest::addColumn<QString>("st_7");

    QTest::newRow("SALEABC001 reads SALEABC_man")
        << u"SALEABC_man"_s << u"Appname"_s << u"销售"_s << u"SALEABC001"_s << u"/srv/vantry/SALEABC001.db"_s
        << u"《销售》 数据库"_s;
    QTest::newRow("value name in other case")
        << u"saleabc_MAN"_s << u"APPNAME"_s << u"库存"_s << u"SALEABC001"_s << u"/srv/vantry/SALEABC001.db"_s
        << u"《库存》 数据库"_s;
    QTest::newRow("no models key") << QString() << QString() << QString() << u"SALEABC001"_s
                                   << u"/srv/vantry/SALEABC001.db"_s << u"相关应用不存在."_s;
    // The whole name is not tried as a second choice.
    QTest::newRow("key of the whole name does not count")
        << u"SALEABC001_man"_s << u"Appname"_s << u"销售"_s << u"SALEABC001"_s << u"/srv/vantry/SALEABC001.db"_s
        << u"相关应用不存在."_s;
    // A key without the value, and a value that is empty, count the same as no key at all.
    QTest::newRow("key without Appname") << u"SALEABC_man"_s << u"Title"_s << u"销售"_s << u"SALEABC001"_s
                                         << u"/srv/vantry/SALEABC001.db"_s << u"相关应用不存在."_s;
    QTest::newRow("empty Appname") << u"SALEABC_man"_s << u"Appname"_s << QString() << u"SALEABC001"_s
                                   << u"/srv/vantry/SALEABC001.db"_s << u"相关应用不存在."_s;
    // SALE001 is not in odbc.ini, so there is no path. The application's name is still found,
    // because it depends on the entry's name alone.
    QTest::newRow("entry offered by its parameter file only")
        << u"SALE_man"_s << u"Appname"_s << u"销售"_s << u"SALE001"_s << QString() << u"《销售》 数据库"_s;
    // The shortest name that can be cut: nothing remains of ABC, and the key is _man by itself.
    QTest::newRow("three characters read _man")
        << u"_man"_s << u"Appname"_s << u"通用"_s << u"ABC"_s << QString() << u"《通用》 数据库"_s;
    QTest::newRow("empty list") << QString() << QString() << QString() << QString() << QString()
                                << u"相关应用不存在."_s;
}

void TestDataSourceList::selection()
{
    QFETCH(QString, modelKey);
    QFETCH(QString, valueName);
    QFETCH(QString, appName);
    QFETCH(QString, selected);
    QFETCH(QString, st_2);
    QFETCH(QString, st_7);

    testsupport::Sandbox box;
    // The same single data source for each row, so the rows with another name have no path to
    // show.
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s,
                          "[SALEABC001]\nDatabaseName=SALEABC001\ndbTYPE=DB\n"
                          "DatabaseFile=/srv/vantry/SALEABC001.db\n"_ba));
    platform::Registry registry;
    if (!modelKey.isEmpty()) {
        const QString key = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\"_s + modelKey;
        QVERIFY(registry.setString(key, valueName, appName).ok());
    }
    // The shown name and the data source's name are the same here; dataSourceNames() has the pairs
    // that differ.
    const stowa::SelectionTexts texts = stowa::selectionTexts(registry, selected, selected);
    QCOMPARE(texts.is_con, selected);
    QCOMPARE(texts.st_2, st_2);
    QCOMPARE(texts.st_7, st_7);
    QCOMPARE(texts.st_8, u"提示:"_s);
    // Name and version of the database stay blank on a selection, as nothing has been read from it
    // yet.
    QCOMPARE(texts.st_11, QString());
    QCOMPARE(texts.st_12, QString());
}

// Joins the two steps a caller takes. SALEXYZ002 comes last in odbc.ini and so ends up in row 0,
// above SALEABC001 and the folder SALE1. Its DatabaseName and its type are written in lower case
// and still have to count.
void TestDataSourceList::firstEntryAfterBuild()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"odbc/odbc.ini"_s,
                          "[saleabc001]\nDatabaseName=SALEABC001\ndbTYPE=DB\nDatabaseFile=/srv/a.db\n"
                          "[SALEXYZ002]\nDatabaseName=salexyz002\ndbTYPE=fdb\nDbname=/srv/b.fdb\n"_ba));
    QVERIFY(box.writeFile(u"cwd/SALE1/SALE1.ini"_s, "[System]\nDBLOC=1\n"_ba));
    platform::Registry registry;
    // The one models key belongs to the expected first entry, so any other entry would give the
    // fixed text in st_7.
    QVERIFY(registry.setString(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALEXYZ_man"_s, u"Appname"_s,
                               u"财务"_s)
                .ok());

    const auto list = stowa::buildDataSourceList(registry, platform::files::listCurrentFolder(u"*."_s));
    // Checked before it is used as an index: it would be -1 for an empty list.
    QCOMPARE(list.selectedRow, 0);
    const stowa::ListEntry &first = list.plb_1.at(list.selectedRow);
    const stowa::SelectionTexts texts = stowa::selectionTexts(registry, first.name, first.dataSource);
    QCOMPARE(texts.is_con, u"SALEXYZ002"_s);
    QCOMPARE(texts.st_2, u"/srv/b.fdb"_s);
    QCOMPARE(texts.st_7, u"《财务》 数据库"_s);
}

void TestDataSourceList::isRegisteredName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("registered");
    QTest::newRow("whole name") << u"SALE12"_s << true;
    QTest::newRow("other case") << u"sale12"_s << true;
    QTest::newRow("registry spelling in lower case") << u"ABC"_s << true;
    // SALE1 begins SALE12, and SALE123 begins with it; neither is the registered name.
    QTest::newRow("prefix only") << u"SALE1"_s << false;
    QTest::newRow("longer name") << u"SALE123"_s << false;
    QTest::newRow("Chinese") << u"销售"_s << true;
    // The name an empty list would give must not match anything.
    QTest::newRow("empty") << QString() << false;
}

void TestDataSourceList::isRegisteredName()
{
    QFETCH(QString, name);
    QFETCH(bool, registered);
    // Spelled as odbc.ini would have it, in mixed case, so the comparison cannot rely on names
    // that are already upper-cased.
    const QStringList plb_2{u"SALE12"_s, u"abc"_s, u"销售"_s};
    QCOMPARE(stowa::isRegisteredName(plb_2, name), registered);
}

void TestDataSourceList::helpText()
{
    // The text is compared character by character, including its mix of full-width and ASCII
    // commas.
    QCOMPARE(stowa::helpText(),
             u"当单机版数据库连接有问题时，或需要使用多个单机版数据库时, 或将单机版数据库文件集中存放在指定位置时，将需要使用《stowa》。当需要使用网络数据库时，请使用《tethra》创建网络数据库连接。"_s);
}

// No widget or window is used, so a plain QCoreApplication is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(TestDataSourceList)
#include "tst_datasource_list.moc"
