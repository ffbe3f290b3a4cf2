/*
 * Exercises Registry and RegistryBatch against real files in a fresh sandbox per test. Keys below
 * ODBC.INI and ODBCINST.INI are checked in two INI files and other keys in a registry.reg text
 * store, so several tests run once for odbc.ini and once for the store. The usual path is to plant
 * a file, make a change, and compare the file byte by byte as well as the values read back.
 * Further tests cover refused input, unusable files, file modes, locking and writes cut short.
 */
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::Registry;
using platform::RegistryBatch;
using testsupport::Sandbox;

namespace {

// Both roots end in a backslash so that a key name can be appended directly. listSubkeys accepts
// them in this form too.
const QString dsnRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\");
const QString storeRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\");

// Where a key of each backend lives, and the file that holds it.
struct Backend
{
    QString key; // a key of that backend, without trailing "\"
    QString file; // relative to the sandbox
};

// Only "ini" selects odbc.ini; other values of which lead to the store.
Backend backend(const QString &which, const QString &name)
{
    if (which == QLatin1String("ini"))
        return {dsnRoot + name, QStringLiteral("odbc/odbc.ini")};
    return {storeRoot + name, QStringLiteral("registry.reg")};
}

// Gives a test one row per backend. The test fetches the column which and passes it to backend()
// with a key name, to learn the full key and the file to inspect.
void addBackendRows(const char *test)
{
    Q_UNUSED(test);
    QTest::addColumn<QString>("which");
    QTest::newRow("odbc.ini") << QStringLiteral("ini");
    QTest::newRow("store") << QStringLiteral("store");
}

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data is run first, to fill the
// table whose rows its test then goes through. Registry is given no path, so each test creates its
// Sandbox before the first Registry, and that order has to stay.
class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void stringRoundTrip_data() { addBackendRows("stringRoundTrip"); }
    void stringRoundTrip();
    void numberFormat_data();
    void numberFormat();
    void namesIgnoreCase_data() { addBackendRows("namesIgnoreCase"); }
    void namesIgnoreCase();
    void subkeysInCreationOrder_data();
    void subkeysInCreationOrder();
    void subkeyStringsReadAsSingleValues_data();
    void subkeyStringsReadAsSingleValues();
    void missingAndEmptyValues_data() { addBackendRows("missingAndEmptyValues"); }
    void missingAndEmptyValues();
    void deleteRemovesKeyValuesAndSubkeys();
    void deleteMissingKeyIsNoError_data() { addBackendRows("deleteMissingKeyIsNoError"); }
    void deleteMissingKeyIsNoError();
    void dataSourceSectionsHaveNoSubkeys();
    void driverFileIsRoutedSeparately();
    void refusals_data();
    void refusals();
    void reasonsReadAsWritten_data();
    void reasonsReadAsWritten();
    void refusedBatchWritesNothing();
    void handWrittenFileKeepsItsLines();
    void newValueAndSectionFollowFileStyle();
    void batchOfEditsReadsAsItsFile_data();
    void batchOfEditsReadsAsItsFile();
    void batchThatChangesNothingLeavesTheFile_data();
    void batchThatChangesNothingLeavesTheFile();
    void deleteKeepsOtherLines();
    void unusableFileIsNeverRewritten_data();
    void unusableFileIsNeverRewritten();
    void unusableFileFailsListing();
    void chineseWindowsLinesAreRead();
    void chineseWindowsLinesInTheStore();
    void storeFileModes();
    void storeKeepsUnknownValueTypes();
    void storeKeepsCommentsAndLineEnds();
    void storeLayoutSettlesInOneWrite();
    void onlyRegularFilesAreUsed_data();
    void onlyRegularFilesAreUsed();
    void replaceKeepsModeAndLink();
    void killedWritersLeftoverIsReplaced_data();
    void killedWritersLeftoverIsReplaced();
    void lockFileHasTheWritersRights_data();
    void lockFileHasTheWritersRights();
    void changesByOthersAreSeen();
    void keysOutsideTheMachineAreRefused();
    void aStopHalfWayLeavesNoDataSourceWithoutItsDriver_data();
    void aStopHalfWayLeavesNoDataSourceWithoutItsDriver();
    void aFileTooLargeToReadBackIsNeverWritten();
};

void tst_Registry::stringRoundTrip()
{
    QFETCH(QString, which);
    Sandbox box;
    Registry reg;
    const Backend b = backend(which, QStringLiteral("Sales"));
    // The text has backslashes, double quotes and characters beyond ASCII, which the store has to
    // escape or encode; neither backend may alter it on the way to the file and back.
    const QString text = QStringLiteral("D:\\data\\销售 \"2016\".db");
    QVERIFY(reg.setString(b.key, QStringLiteral("DatabaseFile"), text).ok());
    QCOMPARE(reg.getString(b.key, QStringLiteral("DatabaseFile")), std::optional<QString>(text));
    Registry fresh; // read back from the file, not from memory
    QCOMPARE(fresh.getString(b.key, QStringLiteral("DatabaseFile")), std::optional<QString>(text));
}

void tst_Registry::numberFormat_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("odbc.ini") << QStringLiteral("ini") << QByteArray("UsageCount=26\n");
    // 26 is 1a in hexadecimal, and the store pads it to eight digits; odbc.ini takes the same
    // number in decimal.
    QTest::newRow("store") << QStringLiteral("store") << QByteArray("\"UsageCount\"=dword:0000001a\n");
}

void tst_Registry::numberFormat()
{
    QFETCH(QString, which);
    QFETCH(QByteArray, line);
    Sandbox box;
    Registry reg;
    const Backend b = backend(which, QStringLiteral("Sales"));
    QVERIFY(reg.setNumber(b.key, QStringLiteral("UsageCount"), 26).ok());
    QVERIFY2(box.readFile(b.file).contains(line), box.readFile(b.file).constData());
    // The largest 32-bit unsigned value, ffffffff in hexadecimal, must come out unsigned in
    // decimal, not as -1.
    QVERIFY(reg.setNumber(b.key, QStringLiteral("UsageCount"), 4294967295u).ok());
    const QByteArray max = which == QLatin1String("ini") ? QByteArray("UsageCount=4294967295\n")
                                                         : QByteArray("\"UsageCount\"=dword:ffffffff\n");
    QVERIFY(box.readFile(b.file).contains(max));
}

void tst_Registry::namesIgnoreCase()
{
    QFETCH(QString, which);
    Sandbox box;
    Registry reg;
    const Backend lower = backend(which, QStringLiteral("sale1"));
    const Backend upper = backend(which, QStringLiteral("SALE1"));
    QVERIFY(reg.setString(lower.key, QStringLiteral("dbtype"), QStringLiteral("db")).ok());
    // The key is lowered as a whole and its root then put back in capitals, so that the case
    // varies only below the root. The trailing backslash must not make it another key.
    QVERIFY(reg.setString(upper.key.toLower().replace(QStringLiteral("hkey_local_machine"), QStringLiteral("HKEY_LOCAL_MACHINE")) + QLatin1Char('\\'),
                          QStringLiteral("dbTYPE"), QStringLiteral("DB")).ok());
    // Reading DB rather than db shows that the second write replaced the value of the first
    // instead of adding another beside it.
    QCOMPARE(reg.getString(upper.key, QStringLiteral("DBTYPE")), std::optional<QString>(QStringLiteral("DB")));
    const QByteArray bytes = box.readFile(lower.file);
    QCOMPARE(bytes.count("sale1"), 1); // one key, spelled as created
    QCOMPARE(bytes.toLower().count("dbtype"), 1); // one value
}

void tst_Registry::subkeysInCreationOrder_data()
{
    QTest::addColumn<QString>("parent");
    QTest::newRow("odbc.ini") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI");
    QTest::newRow("store") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA");
}

void tst_Registry::subkeysInCreationOrder()
{
    QFETCH(QString, parent);
    Sandbox box;
    Registry reg;
    // A key that does not exist gives no list at all, unlike the empty list expected for mid at
    // the end, which exists without subkeys.
    QVERIFY(!reg.listSubkeys(parent + QStringLiteral("\\none")).has_value());
    for (const char *name : {"Zeta", "alpha", "Mid"})
        QVERIFY(reg.setString(parent + QLatin1Char('\\') + QLatin1String(name), QStringLiteral("v"), QStringLiteral("1")).ok());
    // ALPHA is the key created as alpha, so it must neither add a fourth entry nor move or rename
    // the existing one.
    QVERIFY(reg.setString(parent + QStringLiteral("\\ALPHA"), QStringLiteral("w"), QStringLiteral("2")).ok());
    const QStringList expected = {QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")};
    QCOMPARE(reg.listSubkeys(parent), std::optional<QStringList>(expected));
    QCOMPARE(reg.listSubkeys(parent + QStringLiteral("\\")), std::optional<QStringList>(expected));
    QCOMPARE(reg.listSubkeys(parent + QStringLiteral("\\mid")), std::optional<QStringList>(QStringList()));
}

using SubkeyStrings = std::optional<QList<Registry::SubkeyString>>;

void tst_Registry::subkeyStringsReadAsSingleValues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<SubkeyStrings>("expected");

    const QString ini = QStringLiteral("odbc/odbc.ini");
    const QString odbcRoot = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI");
    // An empty list passed here means a key that exists without subkeys; a default SubkeyStrings()
    // in the table means that the key itself is missing.
    const auto values = [](std::initializer_list<Registry::SubkeyString> list) { return SubkeyStrings(list); };
    // Section b lacks the value and yields nullopt, while D has it empty and yields an empty
    // string. In C the first of two matching names wins, trimmed to c, and the later [a] is the
    // same key as [A], so hidden appears nowhere.
    QTest::newRow("data sources, names ignoring case, first of repeated ones")
        << ini
        << QByteArray("[A]\nDatabaseName=A\n[b]\nDriver=x\n[C]\n databasename = c \nDatabaseName=other\n"
                      "[a]\nDatabaseName=hidden\n[D]\nDatabaseName=\n")
        << odbcRoot << QStringLiteral("DATABASENAME")
        << values({{QStringLiteral("A"), QStringLiteral("A")}, {QStringLiteral("b"), std::nullopt},
                   {QStringLiteral("C"), QStringLiteral("c")}, {QStringLiteral("D"), QString()}});
    QTest::newRow("lines saved on Chinese Windows")
        << ini << QByteArray("[\xB2\xC6\xCE\xF1]\nDatabaseName=\xD6\xD0\xCE\xC4\n") << odbcRoot
        << QStringLiteral("DatabaseName") << values({{QStringLiteral("财务"), QStringLiteral("中文")}});
    QTest::newRow("a data source has no subkeys") << ini << QByteArray("[A]\nDatabaseName=A\n")
                                                  << odbcRoot + QStringLiteral("\\a") << QStringLiteral("DatabaseName")
                                                  << values({});
    // The ODBC.INI key counts as present even with no file on disk, so the list is empty rather
    // than absent. The store key in the last row is simply missing and gives nullopt.
    QTest::newRow("missing odbc.ini") << QString() << QByteArray() << odbcRoot << QStringLiteral("DatabaseName")
                                      << values({});
    QTest::newRow("store")
        << QStringLiteral("registry.reg")
        << QByteArray("Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P1]\n\"Server_Type\"=\"SQL\"\n\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\P2]\n\"DB_User\"=\"x\"\n")
        << storeRoot + QStringLiteral("TETHRA") << QStringLiteral("server_type")
        << values({{QStringLiteral("P1"), QStringLiteral("SQL")}, {QStringLiteral("P2"), std::nullopt}});
    QTest::newRow("missing store key") << QString() << QByteArray() << storeRoot + QStringLiteral("TETHRA")
                                       << QStringLiteral("Server_Type") << SubkeyStrings();
}

void tst_Registry::subkeyStringsReadAsSingleValues()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(SubkeyStrings, expected);
    Sandbox box;
    QVERIFY(file.isEmpty() || box.writeFile(file, bytes));
    Registry reg;
    const SubkeyStrings read = reg.subkeyStrings(key, name);
    QCOMPARE(read, expected);
    // The same as listing the subkeys and reading each value on its own.
    QCOMPARE(read.has_value(), reg.listSubkeys(key).has_value());
    // The combined read must agree with getString for each listed subkey, absent values included.
    // For a missing key the loop has nothing to visit, and the comparison above covers that case.
    for (const auto &[subkey, value] : read.value_or(QList<Registry::SubkeyString>()))
        QCOMPARE(value, reg.getString(key + QLatin1Char('\\') + subkey, name));
}

void tst_Registry::missingAndEmptyValues()
{
    QFETCH(QString, which);
    Sandbox box;
    Registry reg;
    const Backend b = backend(which, QStringLiteral("Sales"));
    // The key has not been created yet; asking for a value in it gives nullopt, not an empty
    // string.
    QVERIFY(!reg.getString(b.key, QStringLiteral("Anything")).has_value());
    QVERIFY(reg.setString(b.key, QStringLiteral("Empty"), QString()).ok());
    QVERIFY(!reg.getString(b.key, QStringLiteral("Missing")).has_value());
    const auto empty = reg.getString(b.key, QStringLiteral("Empty"));
    QVERIFY(empty.has_value());
    QCOMPARE(*empty, QString());
}

void tst_Registry::deleteRemovesKeyValuesAndSubkeys()
{
    Sandbox box;
    Registry reg;
    const QString key = storeRoot + QStringLiteral("TETHRA\\Main");
    QVERIFY(reg.setString(key, QStringLiteral("DB_User"), QStringLiteral("u")).ok());
    QVERIFY(reg.setString(key + QStringLiteral("\\Sub\\Deeper"), QStringLiteral("x"), QStringLiteral("y")).ok());
    // Mainly begins with the same letters as Main, so deletion has to compare whole key names; a
    // plain prefix match would take this key as well.
    QVERIFY(reg.setString(storeRoot + QStringLiteral("TETHRA\\Mainly"), QStringLiteral("k"), QStringLiteral("v")).ok());
    // The key is deleted under another case than it was created with, and both Sub and Deeper have
    // to go with it.
    QVERIFY(reg.deleteKey(storeRoot + QStringLiteral("tethra\\MAIN")).ok());
    QVERIFY(!reg.getString(key, QStringLiteral("DB_User")).has_value());
    QVERIFY(!reg.listSubkeys(key).has_value());
    QVERIFY(!reg.getString(key + QStringLiteral("\\Sub\\Deeper"), QStringLiteral("x")).has_value());
    QCOMPARE(reg.listSubkeys(storeRoot + QStringLiteral("TETHRA")), std::optional<QStringList>(QStringList{QStringLiteral("Mainly")}));
    QVERIFY(!box.readFile(QStringLiteral("registry.reg")).contains("Deeper"));

    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("d")).ok());
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Other"), QStringLiteral("Driver"), QStringLiteral("e")).ok());
    QVERIFY(reg.deleteKey(dsnRoot + QStringLiteral("SALES")).ok());
    QVERIFY(!reg.getString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver")).has_value());
    // The blank line that separated the two sections goes with the first, so the file does not
    // begin with an empty line.
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[Other]\nDriver=e\n"));
}

void tst_Registry::deleteMissingKeyIsNoError()
{
    QFETCH(QString, which);
    Sandbox box;
    Registry reg;
    const Backend b = backend(which, QStringLiteral("Nowhere"));
    QVERIFY(reg.deleteKey(b.key).ok());
    QVERIFY(!QFile::exists(box.path(b.file))); // nothing to delete creates nothing
}

// An INI file is flat: a section holds values but no sections of its own. A write below a data
// source is therefore refused, while a delete there succeeds because there is nothing to remove,
// and the file stays the same throughout.
void tst_Registry::dataSourceSectionsHaveNoSubkeys()
{
    Sandbox box;
    Registry reg;
    const QString dsn = dsnRoot + QStringLiteral("Sales");
    QVERIFY(reg.setString(dsn, QStringLiteral("Driver"), QStringLiteral("x")).ok());
    const QByteArray before = box.readFile(QStringLiteral("odbc/odbc.ini"));
    const auto below = reg.setString(dsn + QStringLiteral("\\Engines\\Jet"), QStringLiteral("MaxBufferSize"), QStringLiteral("2048"));
    QVERIFY(!below.ok());
    QVERIFY2(below.reason().contains(QStringLiteral("Engines")), qPrintable(below.reason()));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), before);
    QVERIFY(reg.deleteKey(dsn + QStringLiteral("\\Engines\\Jet")).ok());
    QVERIFY(reg.deleteKey(dsn + QStringLiteral("\\Engines")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), before);
    // The data source exists, so it has an empty list; Engines below it never came into being, so
    // it has none.
    QCOMPARE(reg.listSubkeys(dsn), std::optional<QStringList>(QStringList()));
    QVERIFY(!reg.listSubkeys(dsn + QStringLiteral("\\Engines")).has_value());
    // The key standing for the whole file is no section and must not be deletable, since that
    // would drop every data source at once.
    QVERIFY(!reg.deleteKey(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI")).ok());
}

void tst_Registry::driverFileIsRoutedSeparately()
{
    Sandbox box;
    Registry reg;
    // The name has parentheses, which refusals_data() lists as forbidden in a data source name; a
    // driver section may use them.
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\Firebird/InterBase(r) driver"),
                          QStringLiteral("Driver"), QStringLiteral("/opt/fb/libOdbcFb.so")).ok());
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"),
                          QStringLiteral("Firebird/InterBase(r) driver"), QStringLiteral("installed")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")),
             QByteArray("[Firebird/InterBase(r) driver]\nDriver=/opt/fb/libOdbcFb.so\n\n"
                        "[ODBC Drivers]\nFirebird/InterBase(r) driver=installed\n"));
    QVERIFY(!QFile::exists(box.odbcIni()));
    QVERIFY(!QFile::exists(box.store()));
}

void tst_Registry::refusals_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QString ok = dsnRoot + QStringLiteral("Sales");
    const QString drv = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\My Driver");
    // These formats hold one value per line, so a line break inside a value, name or section would
    // split it into lines that read as something else.
    QTest::newRow("CR in value") << ok << "Driver" << "a\rb";
    QTest::newRow("LF in value") << ok << "Driver" << "a\nb";
    QTest::newRow("NUL in value") << ok << "Driver" << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("LF in name") << ok << "Dri\nver" << "x";
    QTest::newRow("NUL in name") << ok << QStringLiteral("Dri") + QChar(0) << "x";
    QTest::newRow("LF in section") << dsnRoot + QStringLiteral("Sa\nles") << "Driver" << "x";
    QTest::newRow("CR in driver section") << drv + QStringLiteral("\r") << "Driver" << "x";
    // With this character inside, the header line would have two closing brackets and the name
    // could end at the wrong one.
    QTest::newRow("] in section") << drv + QStringLiteral("]x") << "Driver" << "x";
    // Written as Dri=ver=x, the line would give the key Dri the value ver=x, since a key ends at
    // the first equals sign.
    QTest::newRow("= in key") << ok << "Dri=ver" << "x";
    QTest::newRow("empty key") << ok << "" << "x";
    // A line starting with # or ; is a comment, so the value would be lost on the next read.
    QTest::newRow("comment key #") << ok << "#Driver" << "x";
    QTest::newRow("comment key ;") << ok << ";Driver" << "x";
    QTest::newRow("key like a section") << ok << "[Driver" << "x";
    // Blanks around names and values are trimmed on reading, so text that begins or ends with one
    // would come back changed; it is refused instead.
    QTest::newRow("leading blank value") << ok << "Driver" << " x";
    QTest::newRow("trailing blank value") << ok << "Driver" << "x ";
    QTest::newRow("trailing tab value") << ok << "Driver" << "x\t";
    QTest::newRow("leading blank key") << ok << " Driver" << "x";
    QTest::newRow("trailing blank key") << ok << "Driver " << "x";
    // My Driver has 9 characters; cutting them off leaves the ODBCINST.INI root, to which the name
    // is added again with a blank in front.
    QTest::newRow("leading blank section") << drv.left(drv.size() - 9) + QStringLiteral(" My Driver") << "Driver" << "x";
    QTest::newRow("trailing blank section") << drv + QStringLiteral(" ") << "Driver" << "x";
    // The name and its equals sign take 7 bytes, and the 984 letters bring the line to 991.
    QTest::newRow("line of 991 bytes") << ok << "Driver" << QString(984, QLatin1Char('x'));
    QTest::newRow("line of 991 bytes, multibyte") << ok << "Driver" << QString(328, QChar(0x9500)) + QStringLiteral("x");
    // The limit on a data source name is 32 bytes, so 33 ASCII letters are one too many.
    QTest::newRow("DSN of 33 characters") << dsnRoot + QString(33, QLatin1Char('D')) << "Driver" << "x";
    // The limit counts bytes, not characters: 11 characters of three UTF-8 bytes each make 33.
    QTest::newRow("DSN of 11 CJK characters (33 bytes)") << dsnRoot + QString(11, QChar(0x9500)) << "Driver" << "x";
    // One row per character that a data source name may not contain. It is put in the middle, as
    // in Sa[les, so that rules about the first or last character play no part.
    for (const char c : QByteArray("[]{}(),;?*=!@")) {
        const QString name = QStringLiteral("Sa") + QLatin1Char(c) + QStringLiteral("les");
        QTest::newRow(qPrintable(QStringLiteral("DSN with %1").arg(QLatin1Char(c)))) << dsnRoot + name << "Driver" << "x";
    }
    QTest::newRow("store value with LF") << storeRoot + QStringLiteral("TETHRA\\p") << "DB_User" << "a\nb";
    QTest::newRow("store key with CR") << storeRoot + QStringLiteral("TE\rTHRA") << "DB_User" << "a";
}

// Reasons reach the user inside Chinese boxes, and quote names exactly, even
// when a name holds a "%1" of its own.
void tst_Registry::reasonsReadAsWritten_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    // Two characters for %1 and 31 letters make 33 bytes, one over the limit. If the reason were
    // built by chained arg() calls, the %1 inside the name could be replaced as well; the row
    // checks that it comes through untouched.
    const QString longName = QStringLiteral("%1") + QString(31, QLatin1Char('x'));
    QTest::newRow("33 bytes") << dsnRoot + QStringLiteral("销售数据库二零一六年度") << "Driver" << "x"
                              << QStringLiteral("名称 \"销售数据库二零一六年度\"超过数据源名称允许的 32 个字节(约10个汉字)");
    QTest::newRow("name with %1") << dsnRoot + longName << "Driver" << "x"
                                  << QStringLiteral("名称 \"") + longName + QStringLiteral("\"超过数据源名称允许的 32 个字节(约10个汉字)");
    QTest::newRow("forbidden character") << dsnRoot + QStringLiteral("sa=les") << "Driver" << "x"
                                         << QStringLiteral("名称 \"sa=les\"含有数据源名称不允许的字符 \"=\"");
    QTest::newRow("line break in value") << dsnRoot + QStringLiteral("Sales") << "Driver" << "a\nb"
                                         << QStringLiteral("\"Driver\" 的值含有换行或 NUL 字符, ODBC 配置文件无法保存");
    QTest::newRow("below a section") << dsnRoot + QStringLiteral("Sales\\Engines") << "Driver" << "x"
                                     << QStringLiteral("\"Sales\" 是 ODBC 配置文件中的节, 不能包含子键 \"Engines\"");
    QTest::newRow("outside the machine") << QStringLiteral("HKEY_CURRENT_USER\\Software") << "x" << "y"
                                         << QStringLiteral("注册表键 \"HKEY_CURRENT_USER\\Software\" 不在 HKEY_LOCAL_MACHINE 之下");
}

void tst_Registry::reasonsReadAsWritten()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    testsupport::Sandbox box;
    platform::Registry registry;
    QCOMPARE(registry.setString(key, name, value).reason(), reason);
}

void tst_Registry::refusals()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, value);
    Sandbox box;
    // The comment and the CRLF line ends would betray a rewrite even if the values stayed the
    // same. Both ODBC files get this content, so the check holds whichever of them the key of the
    // row belongs to.
    const QByteArray ini = "; kept\r\n[Sales]\r\nDriver=old\r\n";
    const QByteArray store = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), ini));
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbcinst.ini"), ini));
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), store));
    Registry reg;
    const auto status = reg.setString(key, name, value);
    QVERIFY(!status.ok());
    QVERIFY(!status.reason().isEmpty());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), ini);
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")), ini);
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")), store);
}

void tst_Registry::refusedBatchWritesNothing()
{
    Sandbox box;
    Registry reg;
    RegistryBatch batch;
    batch.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"), QStringLiteral("X"), QStringLiteral("installed"));
    batch.setString(dsnRoot + QStringLiteral("Good"), QStringLiteral("Driver"), QStringLiteral("x"));
    // The bad name stands last, after valid edits for two different files, so the refusal has to
    // come from checking the whole batch before the first file is written.
    batch.setString(dsnRoot + QStringLiteral("Bad;Name"), QStringLiteral("Driver"), QStringLiteral("x"));
    const auto status = reg.commit(batch);
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(QStringLiteral("Bad;Name")), qPrintable(status.reason()));
    QVERIFY(!QFile::exists(box.odbcIni()));
    QVERIFY(!QFile::exists(box.odbcinstIni()));
}

void tst_Registry::handWrittenFileKeepsItsLines()
{
    Sandbox box;
    // The sample mixes what a file edited by hand may hold: comments, uneven blanks around the
    // equals sign, a line without one, CRLF line ends and a last line without an end. Changing one
    // value has to leave the rest as it is.
    const QByteArray before = "# system data sources\r\n"
                              "; edited by hand\r\n"
                              "\r\n"
                              "[ODBC]\r\n"
                              "Trace = No\r\n"
                              "\r\n"
                              "[Sales]\r\n"
                              "  Driver   =  SQLite3\r\n"
                              "Database = /srv/sales.db\r\n"
                              "; trailing remark\r\n"
                              "\r\n"
                              "[Unknown Section]\r\n"
                              "whatever line without equals\r\n"
                              "Key=Value";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), before));
    Registry reg;
    QCOMPARE(reg.getString(dsnRoot + QStringLiteral("sales"), QStringLiteral("driver")), std::optional<QString>(QStringLiteral("SQLite3")));
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Database"), QStringLiteral("/srv/new.db")).ok());
    // expected starts as the original bytes and receives the same two replacements as the file, so
    // a difference in any other byte fails the comparison.
    QByteArray expected = before;
    expected.replace("Database = /srv/sales.db", "Database = /srv/new.db");
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), expected);
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("SQLite")).ok());
    expected.replace("  Driver   =  SQLite3", "  Driver   =  SQLite");
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), expected);
}

void tst_Registry::newValueAndSectionFollowFileStyle()
{
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[A]\r\nx=1\r\n; note\r\n\r\n[B]\r\ny=2"));
    Registry reg;
    // z goes after x=1, the last value of its section, and not after the remark or the blank line
    // that follow.
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3")).ok());
    // y=2 ends the file without a line end, so one has to be added before w=4 can stand on its own
    // line.
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("b"), QStringLiteral("w"), QStringLiteral("4")).ok());
    // A new section is set off by a blank line and takes over the CRLF line ends of the file.
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("C"), QStringLiteral("v"), QStringLiteral("5")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")),
             QByteArray("[A]\r\nx=1\r\nz=3\r\n; note\r\n\r\n[B]\r\ny=2\r\nw=4\r\n\r\n[C]\r\nv=5\r\n"));
}

void tst_Registry::batchOfEditsReadsAsItsFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<QStringList>>("edits"); // {data source} removes it, {.., name} a value, {.., name, text} sets
    QTest::addColumn<QByteArray>("after");

    // B has no values, so n goes directly below its header, before the remark; the later edit
    // changes it in place from 3 to 7. New values of A join the first [A], the repeated [a] stays
    // as it was, and C and D are appended in the order of first use.
    QTest::newRow("sections old and new, a repeated section, a comment before the first")
        << QByteArray("; preamble\n[A]\nk=1\n\n[B]\n; only a comment\n[a]\nk=hidden\n")
        << QList<QStringList>{{u"A"_s, u"m"_s, u"2"_s}, {u"B"_s, u"n"_s, u"3"_s}, {u"C"_s, u"p"_s, u"4"_s},
                              {u"A"_s, u"q"_s, u"5"_s}, {u"C"_s, u"r"_s, u"6"_s}, {u"B"_s, u"n"_s, u"7"_s},
                              {u"D"_s, u"s"_s, u"8"_s}}
        << QByteArray("; preamble\n[A]\nk=1\nm=2\nq=5\n\n[B]\nn=7\n; only a comment\n[a]\nk=hidden\n"
                      "\n[C]\np=4\nr=6\n\n[D]\ns=8\n");
    // The second edit of A comes after B was appended but still has to land in A: w follows y, and
    // the new section moves down.
    QTest::newRow("CRLF, no line end at the end")
        << QByteArray("[A]\r\nx=1")
        << QList<QStringList>{{u"A"_s, u"y"_s, u"2"_s}, {u"B"_s, u"z"_s, u"3"_s}, {u"A"_s, u"w"_s, u"4"_s}}
        << QByteArray("[A]\r\nx=1\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n");
    // With no line to copy the style from, plain LF is used, and the first section gets no blank
    // line before it.
    QTest::newRow("empty file")
        << QByteArray()
        << QList<QStringList>{{u"A"_s, u"a"_s, u"1"_s}, {u"B"_s, u"b"_s, u"2"_s}, {u"A"_s, u"c"_s, u"3"_s}}
        << QByteArray("[A]\na=1\nc=3\n\n[B]\nb=2\n");
    // The header is matched by its decoded name, yet its bytes stay as they were. The section and
    // the values added are UTF-8, so one file ends up holding both encodings.
    QTest::newRow("Chinese names, a section saved on Chinese Windows")
        << QByteArray("[\xB2\xC6\xCE\xF1]\nx=1\n") // [财务]
        << QList<QStringList>{{u"财务"_s, u"y"_s, u"2"_s}, {u"销售"_s, u"DatabaseName"_s, u"销售"_s},
                              {u"财务"_s, u"z"_s, u"3"_s}}
        << QByteArray("[\xB2\xC6\xCE\xF1]\nx=1\ny=2\nz=3\n\n[\xE9\x94\x80\xE5\x94\xAE]\n"
                      "DatabaseName=\xE9\x94\x80\xE5\x94\xAE\n");
    // Removing B leaves the blank line after x=1 at the end of the file. The new section uses it
    // as its separator and does not add a second.
    QTest::newRow("the last section removed, then one added")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QList<QStringList>{{u"B"_s}, {u"C"_s, u"v"_s, u"5"_s}}
        << QByteArray("[A]\nx=1\n\n[C]\nv=5\n");
    // Both [A] and [a] go with their values, but the remark inside the first one stays and now
    // opens the file.
    QTest::newRow("comments stay, every section of the name goes")
        << QByteArray("[A]\n; about A\nx=1\n[B]\ny=2\n[a]\nz=3\n") << QList<QStringList>{{u"a"_s}}
        << QByteArray("; about A\n[B]\ny=2\n");
    // Deletion forgets the old position, so the section returns at the end with the new value
    // alone; the blank line that followed it is dropped too.
    QTest::newRow("removed and added again: at the end")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << QList<QStringList>{{u"A"_s}, {u"A"_s, u"x"_s, u"9"_s}}
        << QByteArray("[B]\ny=2\n\n[A]\nx=9\n");
    // Names match without case, so one delete takes x and X; removing just the first would let the
    // second show through.
    QTest::newRow("every value of a repeated name")
        << QByteArray("[A]\nx=1\nX=2\ny=3\n") << QList<QStringList>{{u"A"_s, u"x"_s}}
        << QByteArray("[A]\ny=3\n");
    QTest::newRow("the last line, without its line end, then a value added")
        << QByteArray("[A]\nx=1\ny=2") << QList<QStringList>{{u"A"_s, u"y"_s}, {u"A"_s, u"z"_s, u"3"_s}}
        << QByteArray("[A]\nx=1\nz=3\n");
    // Removing y leaves x and z. v goes after z, y comes back as a new value after v, and removing
    // z then leaves x, v, y. Positions kept in memory have to follow these shifts.
    QTest::newRow("a value removed between others, one added, the removed one set again")
        << QByteArray("[A]\nx=1\ny=2\nz=3\n\n[B]\nw=4\n")
        << QList<QStringList>{{u"A"_s, u"y"_s}, {u"A"_s, u"v"_s, u"5"_s}, {u"A"_s, u"y"_s, u"6"_s}, {u"A"_s, u"z"_s}}
        << QByteArray("[A]\nx=1\nv=5\ny=6\n\n[B]\nw=4\n");
    QTest::newRow("every value removed before a blank line, then a section added")
        << QByteArray("[A]\nx=1\ny=2\n\n")
        << QList<QStringList>{{u"A"_s, u"y"_s}, {u"A"_s, u"x"_s}, {u"B"_s, u"z"_s, u"3"_s}}
        << QByteArray("[A]\n\n[B]\nz=3\n");
    // The delete takes both x=1 and X=3, so setting x adds a fresh line after y. Had X=3 stayed,
    // it would have been changed in place to X=4.
    QTest::newRow("a repeated name removed, then set: one line")
        << QByteArray("[A]\nx=1\ny=2\nX=3\n") << QList<QStringList>{{u"A"_s, u"x"_s}, {u"A"_s, u"x"_s, u"4"_s}}
        << QByteArray("[A]\ny=2\nx=4\n");
    // The line has no equals sign but still counts as the name Driver. Setting it adds =x behind
    // the existing bytes, so the indent and the byte that does not decode are kept.
    QTest::newRow("a name whose last byte decodes to nothing is that name")
        << QByteArray("[A]\n  Driver\xE0\n") << QList<QStringList>{{u"A"_s, u"Driver"_s, u"x"_s}}
        << QByteArray("[A]\n  Driver\xE0=x\n");
    // What is left is the leading comment, with no blank line after it, so one is added before C.
    QTest::newRow("every section removed, then one added")
        << QByteArray("; top\n[A]\nx=1\n[B]\ny=2") << QList<QStringList>{{u"B"_s}, {u"A"_s}, {u"C"_s, u"v"_s, u"5"_s}}
        << QByteArray("; top\n\n[C]\nv=5\n");
}

void tst_Registry::batchOfEditsReadsAsItsFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QStringList>, edits);
    QFETCH(QByteArray, after);
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), before));
    Registry reg;
    RegistryBatch batch;
    QList<QStringList> writes;
    // Settings are also collected in writes, so that their values can be read again after the
    // commit; deletions are checked through the file and the section list.
    for (const QStringList &e : std::as_const(edits)) {
        if (e.size() == 1) {
            batch.deleteKey(dsnRoot + e[0]);
        } else if (e.size() == 2) {
            batch.deleteValue(dsnRoot + e[0], e[1]);
        } else {
            batch.setString(dsnRoot + e[0], e[1], e[2]);
            writes.append(e);
        }
    }
    QVERIFY(reg.commit(batch).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), after);
    // What the writer keeps in memory reads as the file does when read afresh.
    Registry fresh;
    QCOMPARE(reg.listSubkeys(dsnRoot), fresh.listSubkeys(dsnRoot));
    for (const QStringList &w : std::as_const(writes)) {
        // The two registries are compared with each other and not with w[2], because a later edit
        // of the same batch may have replaced the value, as n=3 by n=7 in the first row.
        QCOMPARE(reg.getString(dsnRoot + w[0], w[1]), fresh.getString(dsnRoot + w[0], w[1]));
        // A further write to the same section shows that the state kept after the batch still
        // leads to the right place.
        QVERIFY(reg.setString(dsnRoot + w[0], w[1] + u"_next"_s, u"x"_s).ok());
        QCOMPARE(reg.getString(dsnRoot + w[0], w[1] + u"_next"_s), std::optional(u"x"_s));
    }
}

void tst_Registry::batchThatChangesNothingLeavesTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");

    QTest::newRow("odbc.ini") << u"odbc/odbc.ini"_s << QByteArray("; mine\r\n[Sales]\r\n  Driver =  SQLite3\r\nDSN=x")
                              << dsnRoot + u"Sales"_s;
    // The store is written in its own layout; one that differs is kept while nothing changes.
    QTest::newRow("store") << u"registry.reg"_s
                           << QByteArray("Windows Registry Editor Version 5.00\r\n\r\n\r\n"
                                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Sales]\r\n\"Driver\"=\"SQLite3\"\r\n")
                           << storeRoot + u"Sales"_s;
}

void tst_Registry::batchThatChangesNothingLeavesTheFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    Sandbox box;
    QVERIFY(box.writeFile(file, bytes));
    Registry reg;
    // The first round works on the file as loaded, the second on the state left by the first, and
    // neither may alter a byte. The name is given as driver while the file has Driver, so a
    // difference in case is not a change either.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(reg.setString(key, u"driver"_s, u"SQLite3"_s).ok());
        QCOMPARE(box.readFile(file), bytes);
    }
}

void tst_Registry::deleteKeepsOtherLines()
{
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "# head\n[A]\nx=1\n\n[B]\ny=2\n; about C\n\n[C]\nz=3\n"));
    Registry reg;
    // Deleting b takes its header, y=2 and one blank line. The remark about C lies inside B but is
    // kept, and so ends up directly above [C].
    QVERIFY(reg.deleteKey(dsnRoot + QStringLiteral("b")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("# head\n[A]\nx=1\n\n; about C\n[C]\nz=3\n"));
    QCOMPARE(reg.listSubkeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI")),
             std::optional<QStringList>(QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

// A file edited on Chinese Windows: GB18030 lines are read and kept byte for
// byte; what we write is UTF-8.
void tst_Registry::chineseWindowsLinesAreRead()
{
    Sandbox box;
    const QByteArray gbComment = "; \xCF\xFA\xCA\xDB\xCA\xFD\xBE\xDD\n"; // "; 销售数据"
    const QByteArray before = gbComment + "[Sales]\nDriver=SQLite3\nDescription=\xD6\xD0\xCE\xC4\n"
                                          "[\xB2\xC6\xCE\xF1]\nDatabaseName=x\n"; // [财务]
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), before));
    Registry reg;
    QCOMPARE(reg.listSubkeys(dsnRoot), std::optional(QStringList{QStringLiteral("Sales"), QStringLiteral("财务")}));
    QCOMPARE(reg.getString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Description")),
             std::optional(QStringLiteral("中文")));
    QCOMPARE(reg.getString(dsnRoot + QStringLiteral("财务"), QStringLiteral("DatabaseName")),
             std::optional(QStringLiteral("x")));
    // Description is not touched by this edit and keeps its bytes, while the new line below it is
    // UTF-8.
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("DatabaseName"), QStringLiteral("销售")).ok());
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("财务"), QStringLiteral("DatabaseName"), QStringLiteral("y")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")),
             gbComment + "[Sales]\nDriver=SQLite3\nDescription=\xD6\xD0\xCE\xC4\nDatabaseName=\xE9\x94\x80\xE5\x94\xAE\n"
                         "[\xB2\xC6\xCE\xF1]\nDatabaseName=y\n");
    QVERIFY(reg.deleteKey(dsnRoot + QStringLiteral("财务")).ok());
    QCOMPARE(reg.listSubkeys(dsnRoot), std::optional(QStringList{QStringLiteral("Sales")}));
}

// The machine store edited on Chinese Windows: one GB18030 line neither hides
// the other keys nor stops writes; unchanged lines keep their bytes.
void tst_Registry::chineseWindowsLinesInTheStore()
{
    Sandbox box;
    // The parent keys are written out and separated by blank lines, which is the layout the store
    // writes itself. The first change below therefore alters a single line, and the comparison can
    // be exact.
    const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE]\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\r\n\r\n"
                            "; \xCF\xFA\xCA\xDB\r\n" // "; 销售"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\\xB2\xC6\xCE\xF1]\r\n" // 财务
                            "\"DB_Name\"=\"\xD6\xD0\xCE\xC4\"\r\n" // "中文"
                            "\"DB_Server\"=\"srv01\"\r\n"
                            "\r\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\main]\r\n";
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), head + "\"DB_Name\"=\"erp\"\r\n"));
    Registry reg;
    const QString tethra = storeRoot + QStringLiteral("TETHRA\\");
    QCOMPARE(reg.listSubkeys(tethra), std::optional(QStringList{QStringLiteral("财务"), QStringLiteral("main")}));
    QCOMPARE(reg.getString(tethra + QStringLiteral("财务"), QStringLiteral("DB_Name")), std::optional(QStringLiteral("中文")));
    QCOMPARE(reg.getString(tethra + QStringLiteral("main"), QStringLiteral("DB_Name")), std::optional(QStringLiteral("erp")));

    QVERIFY(reg.setString(tethra + QStringLiteral("main"), QStringLiteral("DB_Name"), QStringLiteral("销售")).ok());
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")), head + "\"DB_Name\"=\"\xE9\x94\x80\xE5\x94\xAE\"\r\n");
    // The changed line is written as UTF-8; the others keep their bytes.
    QVERIFY(reg.setString(tethra + QStringLiteral("财务"), QStringLiteral("DB_Name"), QStringLiteral("中文")).ok());
    QVERIFY(box.readFile(QStringLiteral("registry.reg"))
                .contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\\xB2\xC6\xCE\xF1]\r\n"
                          "\"DB_Name\"=\"\xE4\xB8\xAD\xE6\x96\x87\"\r\n"));
}

void tst_Registry::unusableFileIsNeverRewritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(4096, '\0');
    // The bytes differ from run to run, so a failure may not come back with the same input.
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char(QRandomGenerator::global()->bounded(256));
    random[100] = '\0'; // random bytes, surely not text
    QTest::newRow("random bytes in odbc.ini") << "odbc/odbc.ini" << dsnRoot + QStringLiteral("Sales") << random;
    QTest::newRow("random bytes in store") << "registry.reg" << storeRoot + QStringLiteral("TETHRA") << random;
    QTest::newRow("unclosed section") << "odbc/odbc.ini" << dsnRoot + QStringLiteral("Sales") << QByteArray("[Sales\nx=1\n");
    // A section alone is not enough for the store: its version line has to come first, with at
    // most comments before it.
    QTest::newRow("store without header") << "registry.reg" << storeRoot + QStringLiteral("TETHRA") << QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE]\n");
    QTest::newRow("store with a stray line") << "registry.reg" << storeRoot + QStringLiteral("TETHRA")
                                             << QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\ngarbage\n");
    // A valid start shared by several rows below, so that each of them is refused because of what
    // it adds.
    const QByteArray storeHead = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA]\n";
    // The backslash announces a continuation, but a blank line follows, so it is unclear where the
    // value of B ends and whether the next key still counts.
    QTest::newRow("store value of a backslash, last in its key")
        << "registry.reg" << storeRoot + QStringLiteral("TETHRA")
        << storeHead + "\"B\"=\\\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Other]\n\"C\"=\"c\"\n";
    // Joining the next line to the hex value would swallow the header of Other, and C would land
    // in the wrong key.
    QTest::newRow("store hex value continued by a key")
        << "registry.reg" << storeRoot + QStringLiteral("TETHRA")
        << storeHead + "\"B\"=hex:00,\\\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Other]\n\"C\"=\"c\"\n";
    QTest::newRow("store value name without quotes")
        << "registry.reg" << storeRoot + QStringLiteral("TETHRA") << storeHead + "e\"=\"ODBC\"\n";
    QTest::newRow("store hex value continued by a line not ASCII") // would be written back as UTF-8, unreadable
        << "registry.reg" << storeRoot + QStringLiteral("TETHRA") << storeHead + "\"B\"=hex:01,\\\n\xa0 03\n";
    // The backslash promises another line and the file ends instead. A line added behind it later
    // would be read as the rest of this value.
    QTest::newRow("store hex value continued at the end of the file")
        << "registry.reg" << storeRoot + QStringLiteral("TETHRA") << storeHead + "\"B\"=hex:00,\\\n";
    QTest::newRow("line before the first section") << "odbc/odbc.ini" << dsnRoot + QStringLiteral("Sales")
                                                   << QByteArray("stray\n[Sales]\nDriver=x\n");
    // A comment may precede the first section, but an indented header is not accepted as one,
    // although an indented value line is.
    QTest::newRow("first section indented") << "odbc/odbc.ini" << dsnRoot + QStringLiteral("Sales")
                                            << QByteArray("# data sources\n  [Sales]\nDriver=x\n");
    // A text without a single section is not taken for an ODBC file, so a path that leads to some
    // other file does not get it rewritten.
    QTest::newRow("a password file") << "odbc/odbc.ini" << dsnRoot + QStringLiteral("Sales")
                                     << QByteArray("root:x:0:0:root:/root:/bin/bash\nnobody:x:65534:65534::/:/bin/false\n");
    QTest::newRow("driver file with a line before the first section")
        << "odbc/odbcinst.ini" << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3")
        << QByteArray("Driver=x\n[SQLite3]\nDriver=y\n");
}

void tst_Registry::unusableFileIsNeverRewritten()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QByteArray, bytes);
    Sandbox box;
    QVERIFY(box.writeFile(file, bytes));
    Registry reg;
    const auto status = reg.setString(key, QStringLiteral("Name"), QStringLiteral("value"));
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(box.path(file)), qPrintable(status.reason()));
    QCOMPARE(box.readFile(file), bytes);
    // A delete has to understand the file just as a write does, so it fails here, although
    // deleting a missing key in a usable file succeeds.
    QVERIFY(!reg.deleteKey(key).ok());
    QCOMPARE(box.readFile(file), bytes);
    // section() with 0 and -2 cuts the last part off the key. Listing the parent has to fail
    // rather than return an empty list, which would look like a file with no entries.
    QVERIFY(!reg.listSubkeys(key.section(QLatin1Char('\\'), 0, -2)).has_value());
}

void tst_Registry::unusableFileFailsListing()
{
    Sandbox box;
    QVERIFY(QDir().mkpath(box.odbcIni())); // a folder where odbc.ini should be
    Registry reg;
    QVERIFY(!reg.listSubkeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI")).has_value());
    const auto status = reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("x"));
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(QStringLiteral("是文件夹")), qPrintable(status.reason()));
    QVERIFY(QFileInfo(box.odbcIni()).isDir());
    // A missing file, by contrast, is an empty key.
    QDir().rmdir(box.odbcIni());
    QCOMPARE(reg.listSubkeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI")), std::optional<QStringList>(QStringList()));
}

void tst_Registry::storeFileModes()
{
    Sandbox box;
    {
        Registry reg;
        QVERIFY(reg.setString(storeRoot + QStringLiteral("TETHRA\\p"), QStringLiteral("DB_PWD"), QStringLiteral("x")).ok());
        // The mask keeps the owner, group and other bits of the Qt permissions and leaves out
        // 0x0700, the rights of the current user, which depend on who runs the test.
        QCOMPARE(QFileInfo(box.store()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("x")).ok());
        QVERIFY(QFileInfo(box.odbcIni()).permissions().testFlag(QFile::ReadOther)); // every user's programs read it
    }
    // Read access for the group is granted by hand, and the next write has to keep it instead of
    // going back to owner only.
    QVERIFY(QFile::setPermissions(box.store(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    Registry reg;
    QVERIFY(reg.setString(storeRoot + QStringLiteral("TETHRA\\p"), QStringLiteral("DB_PWD"), QStringLiteral("y")).ok());
    QCOMPARE(QFileInfo(box.store()).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

void tst_Registry::storeKeepsUnknownValueTypes()
{
    Sandbox box;
    const QByteArray before = "Windows Registry Editor Version 5.00\n"
                              "\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                              "\"Appname\"=\"销售 \\\"管理\\\" C:\\\\x\"\n"
                              "\"Blob\"=hex:01,02,\\\n"
                              "  03,04\n"
                              "\"Path\"=hex(2):25,00,00,00\n"
                              "@=\"default\"\n";
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), before));
    Registry reg;
    const QString key = storeRoot + QStringLiteral("models\\SALE_man");
    QCOMPARE(reg.getString(key, QStringLiteral("appname")), std::optional<QString>(QStringLiteral("销售 \"管理\" C:\\x")));
    // An empty value name addresses the default value of the key, the line that begins with @.
    QCOMPARE(reg.getString(key, QString()), std::optional<QString>(QStringLiteral("default")));
    QVERIFY(!reg.getString(key, QStringLiteral("Path")).has_value()); // not a string
    // Writing Count puts the store into its own layout: the four missing parents get headers, and
    // the continued hex line loses its indent. Values that cannot be read as strings are carried
    // over with their types and data.
    QVERIFY(reg.setNumber(key, QStringLiteral("Count"), 7).ok());
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")),
             QByteArray("Windows Registry Editor Version 5.00\n"
                        "\n"
                        "[HKEY_LOCAL_MACHINE]\n"
                        "\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                        "\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane]\n"
                        "\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models]\n"
                        "\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\models\\SALE_man]\n"
                        "\"Appname\"=\"销售 \\\"管理\\\" C:\\\\x\"\n"
                        "\"Blob\"=hex:01,02,\\\n"
                        "03,04\n"
                        "\"Path\"=hex(2):25,00,00,00\n"
                        "@=\"default\"\n"
                        "\"Count\"=dword:00000007\n"));
}

void tst_Registry::storeKeepsCommentsAndLineEnds()
{
    Sandbox box;
    // Comments stand in each place where a rewrite could lose them: before the version line, after
    // it, before a key, indented between two values, and at the very end.
    const QByteArray before = "; exported for the ERP\r\n"
                              "Windows Registry Editor Version 5.00\r\n"
                              "; machine settings\r\n"
                              "\r\n"
                              "[HKEY_LOCAL_MACHINE]\r\n"
                              "\r\n"
                              "; the profiles\r\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
                              "\"A\"=\"1\"\r\n"
                              "  ; about B\r\n"
                              "\"B\"=hex:01,\\\r\n"
                              "  02\r\n"
                              "; the end\r\n";
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), before));
    Registry reg;
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringLiteral("a"), QStringLiteral("3")).ok());
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\X"), QStringLiteral("v"), QStringLiteral("w")).ok());
    QByteArray after = before;
    // The continuation line of B loses its two blanks when the store is written. Apart from that
    // and the new value of A, the original bytes have to remain.
    after.replace("\"A\"=\"1\"", "\"A\"=\"3\"").replace("  02\r\n", "02\r\n");
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")),
             after + "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"v\"=\"w\"\r\n");
}

// A key written twice, a parent that comes after its child, a comment ending
// in carriage returns and one at the end: the first write settles them, and
// the next one moves nothing.
void tst_Registry::storeLayoutSettlesInOneWrite()
{
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), "Windows Registry Editor Version 5.00\n"
                                                          "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
                                                          "[HKEY_LOCAL_MACHINE]\n"
                                                          "\"x\"=\"1\"\n"
                                                          "; about it again\r\r\n"
                                                          "[HKEY_LOCAL_MACHINE]\n"
                                                          "\"y\"=\"2\"\n"
                                                          ";"));
    Registry reg;
    // One [HKEY_LOCAL_MACHINE] now holds x and y and stands ahead of its child SOFTWARE. The
    // remark from between the two copies sits above the merged header without its extra carriage
    // return, and the closing semicolon has gained a line end. added is what the second write puts
    // behind z.
    const auto settled = [](const QByteArray &added) {
        return "Windows Registry Editor Version 5.00\n"
               "\n"
               "; about it again\n"
               "[HKEY_LOCAL_MACHINE]\n"
               "\"x\"=\"1\"\n"
               "\"y\"=\"2\"\n"
               ";\n"
               "\n"
               "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
               "\"z\"=\"3\"\n"
               + added;
    };
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringLiteral("z"), QStringLiteral("3")).ok());
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")), settled({}));
    QVERIFY(reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE"), QStringLiteral("w"), QStringLiteral("4")).ok());
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")), settled("\"w\"=\"4\"\n"));
}

void tst_Registry::onlyRegularFilesAreUsed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading normally waits until somebody opens it for writing, so the type
    // has to be found out without such a wait; otherwise this row would hang.
    QTest::newRow("FIFO") << "fifo" << "不是普通文件";
    // The link leads to /dev/zero, which delivers bytes without end; the type that matters is that
    // of the target, not of the link.
    QTest::newRow("link to a device") << "device" << "不是普通文件";
    // 67108864 is 64 * 1024 * 1024, and the test makes the file one byte longer.
    QTest::newRow("over 64 MB") << "large" << "超过配置文件允许的 67108864 字节";
}

void tst_Registry::onlyRegularFilesAreUsed()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Sandbox box;
    const QByteArray path = QFile::encodeName(box.odbcIni());
    QVERIFY(QDir().mkpath(box.odbcDir()));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(path.constData(), 0644), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), box.odbcIni()));
    } else {
        QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
        // truncate lengthens the file without 64 MB being written. The added part reads as NUL
        // bytes, which are no valid text either, so the reason is checked below to make sure that
        // the size was the cause.
        QCOMPARE(::truncate(path.constData(), 64 * 1024 * 1024 + 1), 0);
    }
    const QFileInfo before(box.odbcIni());
    Registry reg;
    QVERIFY(!reg.listSubkeys(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI")).has_value());
    const auto status = reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("y"));
    QVERIFY(!status.ok());
    QVERIFY2(status.reason().contains(reason) && status.reason().contains(box.odbcIni()), qPrintable(status.reason()));
    const QFileInfo after(box.odbcIni());
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
}

void tst_Registry::replaceKeepsModeAndLink()
{
    Sandbox box;
    // The real file lies in another folder than the link, so a replace at the place of the link
    // and one at its target can be told apart.
    QVERIFY(box.writeFile(QStringLiteral("shared/odbc.ini"), "[Sales]\nDriver=x\n"));
    QVERIFY(QFile::setPermissions(box.path(QStringLiteral("shared/odbc.ini")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
    QVERIFY(QDir().mkpath(box.odbcDir()));
    QVERIFY(QFile::link(box.path(QStringLiteral("shared/odbc.ini")), box.odbcIni()));
    Registry reg;
    const auto status = reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("y"));
    // What is expected depends on who runs the test: root gets a refusal and an untouched target,
    // other users a write that reaches the target.
    if (::geteuid() == 0) {
        // Root writes through no link: whoever made it would choose what root replaces.
        QCOMPARE(status.reason(), QStringLiteral("%1 是符号链接或不属于 root, 以管理员身份不会写入").arg(box.odbcIni()));
        QCOMPARE(box.readFile(QStringLiteral("shared/odbc.ini")), QByteArray("[Sales]\nDriver=x\n"));
        return;
    }
    QVERIFY(status.ok());
    // Renaming new content over the link would have turned it into a regular file and left the
    // shared one out of date.
    QVERIFY(QFileInfo(box.odbcIni()).isSymLink());
    QCOMPARE(box.readFile(QStringLiteral("shared/odbc.ini")), QByteArray("[Sales]\nDriver=y\n"));
    QCOMPARE(QFileInfo(box.path(QStringLiteral("shared/odbc.ini"))).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    // The new content goes through one fixed temporary name, which is gone afterwards.
    QCOMPARE(QDir(box.path(QStringLiteral("shared"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("odbc.ini")});
}

void tst_Registry::killedWritersLeftoverIsReplaced_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("half-written file") << false;
    QTest::newRow("link to another file") << true;
}

// A killed writer leaves its new content under one fixed name; the next writer,
// holding the lock, starts that file afresh and never writes through a link.
void tst_Registry::killedWritersLeftoverIsReplaced()
{
    QFETCH(bool, link);
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
    QVERIFY(box.writeFile(QStringLiteral("victim"), "keep\n"));
    const QString leftover = box.odbcIni() + QStringLiteral(".new");
    // The plain leftover is cut off in the middle of a name, so appending to it or keeping its
    // bytes would show in the result.
    QVERIFY(link ? QFile::link(box.path(QStringLiteral("victim")), leftover)
                 : box.writeFile(QStringLiteral("odbc/odbc.ini.new"), "[Sales]\nDri"));
    QVERIFY(Registry().setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("y")).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), QByteArray("[Sales]\nDriver=y\n"));
    // exists() follows links and reports false for a broken one, so isSymLink() is needed to be
    // sure that no link is left under the name.
    QVERIFY(!QFileInfo::exists(leftover) && !QFileInfo(leftover).isSymLink());
    QCOMPARE(box.readFile(QStringLiteral("victim")), QByteArray("keep\n"));
}

void tst_Registry::lockFileHasTheWritersRights_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("lockMode");
    // The lock gets read and write for those who may write the file: 0644 lets only the owner
    // write, hence 0600, and 0664 also the group, hence 0660.
    QTest::newRow("0644") << 0644 << 0600;
    QTest::newRow("0664") << 0664 << 0660;
    QTest::newRow("0666") << 0666 << 0666;
    QTest::newRow("0600") << 0600 << 0600;
    // The file grants nobody write permission, yet the owner still gets the lock and the write
    // succeeds: the content is replaced by a new file, which needs no write permission on the old
    // one.
    QTest::newRow("0444") << 0444 << 0600;
}

void tst_Registry::lockFileHasTheWritersRights()
{
    QFETCH(int, fileMode);
    QFETCH(int, lockMode);
    Sandbox box;
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), "[Sales]\nDriver=x\n"));
    // A lock file that anyone may open, as older versions left it.
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini.lock"), {}));
    // The mode is set by chmod so that the umask has no say in it. The lock exists before the
    // write, so its mode has to be corrected, not just chosen at creation.
    QCOMPARE(::chmod(QFile::encodeName(box.path(QStringLiteral("odbc/odbc.ini.lock"))).constData(), 0644), 0);
    QCOMPARE(::chmod(QFile::encodeName(box.odbcIni()).constData(), mode_t(fileMode)), 0);
    Registry reg;
    QVERIFY(reg.setString(dsnRoot + QStringLiteral("Sales"), QStringLiteral("Driver"), QStringLiteral("y")).ok());
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(box.path(QStringLiteral("odbc/odbc.ini.lock"))).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), lockMode);
}

void tst_Registry::changesByOthersAreSeen()
{
    Sandbox box;
    // reader keeps its own state while writer changes the file behind its back, as two separate
    // programs would.
    Registry reader;
    Registry writer;
    const QString key = dsnRoot + QStringLiteral("Sales");
    QVERIFY(writer.setString(key, QStringLiteral("Database"), QStringLiteral("one")).ok());
    QCOMPARE(reader.getString(key, QStringLiteral("Database")), std::optional<QString>(QStringLiteral("one")));
    QVERIFY(writer.setString(key, QStringLiteral("Database"), QStringLiteral("two")).ok());
    QCOMPARE(reader.getString(key, QStringLiteral("Database")), std::optional<QString>(QStringLiteral("two")));
    // Rewritten in place with the same size, as the driver manager's own tools do.
    QFile f(box.odbcIni());
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    f.seek(0);
    // six has as many letters as two, and the file is written in place instead of being replaced.
    // Neither the size nor the identity of the file gives this change away.
    f.write(QByteArray(bytes).replace("two", "six"));
    f.close();
    QCOMPARE(reader.getString(key, QStringLiteral("Database")), std::optional<QString>(QStringLiteral("six")));
}

void tst_Registry::keysOutsideTheMachineAreRefused()
{
    Sandbox box;
    Registry reg;
    QVERIFY(!reg.setString(QStringLiteral("HKEY_CURRENT_USER\\Software\\x"), QStringLiteral("a"), QStringLiteral("b")).ok());
    // The key has an empty part between two backslashes and is refused although it lies below the
    // right root.
    QVERIFY(!reg.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\\\x"), QStringLiteral("a"), QStringLiteral("b")).ok());
    // The root itself may not be deleted, since the whole store would go with it.
    QVERIFY(!reg.deleteKey(QStringLiteral("HKEY_LOCAL_MACHINE")).ok());
    QVERIFY(!QFile::exists(box.store()));
}

// No GUI application object is created, so the tests run without a display. The slots defined
// further down are already declared in the class, which is enough for main() here.
QTEST_GUILESS_MAIN(tst_Registry)
// odbc.ini's replace fails (its temporary name is taken by a folder), as if
// the writer were killed between the two replaces: whatever landed first,
// every data source still has its driver entry.
void tst_Registry::aStopHalfWayLeavesNoDataSourceWithoutItsDriver_data()
{
    QTest::addColumn<bool>("removes"); // the batch removes the entry with its data source; else adds both
    QTest::addColumn<QByteArray>("odbcinstAfter");
    // Adding has to write the driver file first. When odbc.ini then fails, New is left as an entry
    // that no data source uses, and SALE1 still has Old.
    QTest::newRow("adding a driver and its data source") << false << QByteArray("[Old]\nDriver=/opt/old.so\n\n[New]\nDriver=/opt/new.so\n");
    // Removing needs the opposite order: odbc.ini comes first, and since its replace fails, the
    // entry Old must still be there for SALE1.
    QTest::newRow("removing a driver and its data source") << true << QByteArray("[Old]\nDriver=/opt/old.so\n");
}

void tst_Registry::aStopHalfWayLeavesNoDataSourceWithoutItsDriver()
{
    QFETCH(bool, removes);
    QFETCH(QByteArray, odbcinstAfter);
    Sandbox box;
    const QByteArray odbcIni = "[SALE1]\nDriver=/opt/old.so\n";
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini"), odbcIni));
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbcinst.ini"), "[Old]\nDriver=/opt/old.so\n"));
    // The file inside makes odbc.ini.new a folder that is not empty, so the writer can neither
    // create its temporary file nor simply unlink what is in the way.
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbc.ini.new/taken"), {}));
    const QString drivers = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\");
    RegistryBatch batch;
    if (removes) {
        batch.deleteKey(dsnRoot + QStringLiteral("SALE1"));
        batch.deleteKey(drivers + QStringLiteral("Old"));
    } else {
        // The data source is put into the batch before its driver, so the order in which the files
        // land has to come from the commit, not from the caller.
        batch.setString(dsnRoot + QStringLiteral("SALE2"), QStringLiteral("Driver"), QStringLiteral("/opt/new.so"));
        batch.setString(drivers + QStringLiteral("New"), QStringLiteral("Driver"), QStringLiteral("/opt/new.so"));
    }
    Registry reg;
    QVERIFY(!reg.commit(batch).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbc.ini")), odbcIni);
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")), odbcinstAfter);
    // Once odbc.ini can be replaced, the batch lands whole.
    QVERIFY(QDir(box.path(QStringLiteral("odbc/odbc.ini.new"))).removeRecursively());
    // The failed commit did not use up the batch. In the adding row New is already in odbcinst.ini
    // from the first attempt, and setting it again must not write it twice.
    QVERIFY(Registry().commit(batch).ok());
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")),
             removes ? QByteArray() : QByteArray("[Old]\nDriver=/opt/old.so\n\n[New]\nDriver=/opt/new.so\n"));
}

// A file the tools could no longer read would stop every later commit.
void tst_Registry::aFileTooLargeToReadBackIsNeverWritten()
{
    Sandbox box;
    // The text around the value is 79 bytes, so the store comes to 67108743 bytes, 121 below the
    // limit, and can still be read.
    const QByteArray store = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Big]\n\"v\"=\""
        + QByteArray(64 * 1024 * 1024 - 200, 'a') + "\"\n";
    QVERIFY(box.writeFile(QStringLiteral("registry.reg"), store));
    QVERIFY(box.writeFile(QStringLiteral("odbc/odbcinst.ini"), "[Old]\nDriver=/opt/old.so\n"));
    RegistryBatch batch;
    // A valid driver entry in the same batch shows that a limit hit in one file holds back the
    // other as well.
    batch.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\New"), QStringLiteral("Driver"),
                    QStringLiteral("/opt/new.so"));
    // The new line takes 307 bytes, 300 for the text and 7 for name, equals sign, quotes and line
    // end, which pushes the store past the limit.
    batch.setString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Big"), QStringLiteral("w"), QString(300, u'b'));
    const auto status = Registry().commit(batch);
    // The size is matched by its first four digits, so the test does not depend on how many bytes
    // the layout adds.
    QVERIFY2(status.reason().startsWith(QStringLiteral("写入后 %1 将有 6710").arg(box.store()))
                 && status.reason().endsWith(QStringLiteral(" 字节, 超过本工具能读取的 67108864 字节; 没有写入任何文件")),
             qPrintable(status.reason()));
    QCOMPARE(box.readFile(QStringLiteral("odbc/odbcinst.ini")), QByteArray("[Old]\nDriver=/opt/old.so\n"));
    QCOMPARE(box.readFile(QStringLiteral("registry.reg")).size(), store.size());
}

#include "tst_registry.moc"
