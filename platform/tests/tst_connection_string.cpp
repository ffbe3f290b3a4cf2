/*
 * Checks how session properties become something to connect with: a driver string, a Firebird
 * database, a data source or an error. Each table slot fills rows that Qt Test feeds to the slot
 * of the same name, which builds the properties with props(), calls connectTarget() and compares
 * the fields of the result. Further tables cover the quoting of single values, the parameters
 * built from a data source and a login, which are read back through connectTarget(), and the
 * joining of a data source with its looked-up driver. The tests compare strings and flags only;
 * none opens a connection.
 */
#include "platform/odbc/connection_string.h"

#include <QTest>

using platform::ConnectTarget;
using platform::SessionConfig;
using platform::SessionProperties;
using namespace Qt::StringLiterals;
using Attributes = QList<std::pair<QString, QString>>;

namespace {

// Server and database are empty unless a row gives them, so a value that shows up in a result
// without them came from dbParm. The login defaults to sa and pw, which most expected strings rely
// on.
SessionProperties props(const QString &dbms, const QString &dbParm, const QString &server = {},
                        const QString &database = {}, const QString &user = QStringLiteral("sa"),
                        const QString &password = QStringLiteral("pw"))
{
    SessionProperties p;
    p.dbms = dbms;
    p.dbParm = dbParm;
    p.serverName = server;
    p.database = database;
    p.logId = user;
    p.logPass = password;
    return p;
}

// The URL goes between single quotes as it is, so a caller must double a quote inside it, as in
// o''brien.
QString postgresParm(const QString &url)
{
    return QStringLiteral("Driver='org.postgresql.Driver',URL='") + url + QLatin1Char('\'');
}

} // namespace

class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the table for a slot by the suffix _data, so the two names must be changed
    // together. A slot without a table, such as configuredDriverNames, runs once.
    void connectionValue_data();
    void connectionValue();
    void driverStrings_data();
    void driverStrings();
    void firebirdTargets_data();
    void firebirdTargets();
    void dataSources_data();
    void dataSources();
    void odbcConnectParameters_data();
    void odbcConnectParameters();
    void dataSourceTargets_data();
    void dataSourceTargets();
    void errors_data();
    void errors();
    void configuredDriverNames();
};

// The rows fix when a value needs braces: when it holds a semicolon, a brace or an equals sign, or
// starts or ends with a blank.
void TestConnectionString::connectionValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("erp01") << QStringLiteral("erp01");
    // An empty value stays empty and doesn't become a pair of braces.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("semicolon") << QStringLiteral("a;DSN=b") << QStringLiteral("{a;DSN=b}");
    // Inside braces a closing brace ends the value, so it is doubled: a}b becomes {a}}b}. An
    // opening brace has no such meaning and stays single, as the next row shows.
    QTest::newRow("closing brace doubled") << QStringLiteral("a}b") << QStringLiteral("{a}}b}");
    QTest::newRow("opening brace") << QStringLiteral("{x") << QStringLiteral("{{x}");
    QTest::newRow("equals sign") << QStringLiteral("a=b") << QStringLiteral("{a=b}");
    QTest::newRow("leading blank") << QStringLiteral(" a") << QStringLiteral("{ a}");
    QTest::newRow("trailing blank") << QStringLiteral("a ") << QStringLiteral("{a }");
    // A single quote means nothing in a connection string. It matters only in dbParm, where
    // odbcConnectParameters() doubles it.
    QTest::newRow("quote needs nothing") << QStringLiteral("o'k") << QStringLiteral("o'k");
    QTest::newRow("chinese") << QStringLiteral("销售") << QStringLiteral("销售");
}

void TestConnectionString::connectionValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(platform::connectionValue(value), expected);
}

// The strings are compared whole, so the order of the attributes is part of what is tested. A
// change of order in the builder means changing every row it affects.
void TestConnectionString::driverStrings_data()
{
    QTest::addColumn<SessionProperties>("properties");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("wide"); // FreeTDS reads narrow text as Latin-1

    const QString jdbc = QStringLiteral("JDBC");
    QTest::newRow("postgres")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://db.example:5432/erp")))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.example;PORT=5432;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD=pw") << false;
    // Without a port in the URL the PORT attribute is left out altogether; no default is filled
    // in.
    QTest::newRow("postgres without port")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://db.example/erp")))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=db.example;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD=pw") << false;
    // The brackets belong to the URL and only part the address from its port: [::1]:5433 gives
    // SERVER=::1 and PORT=5433.
    QTest::newRow("postgres ipv6")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://[::1]:5433/erp")))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=::1;PORT=5433;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD=pw") << false;
    // The braces keep the whole password one value, so the UID and DATABASE inside it don't count
    // as attributes beside the real ones.
    QTest::newRow("postgres password with attributes")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://h/erp")), {}, {}, QStringLiteral("sa"),
                 QStringLiteral("p;UID=postgres;DATABASE=x"))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD={p;UID=postgres;DATABASE=x}")
        << false;
    // With a single closing brace the value would end after the a, and UID=x' would become an
    // attribute. The quote stays single because the password comes from logPass, not from the
    // quoted dbParm.
    QTest::newRow("postgres password with brace and quote")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://h/erp")), {}, {}, QStringLiteral("sa"),
                 QStringLiteral("a};UID=x'"))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD={a}};UID=x'}")
        << false;
    // The user goes in without braces even with a leading blank, although connectionValue() turns
    // " a" into "{ a}". The two must not be assumed to agree here.
    QTest::newRow("postgres user with leading blank")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://h/erp")), {}, {}, QStringLiteral(" sa"))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=erp;PROTOCOL=7.4-0;UID= sa;PWD=pw") << false;
    // The doubled quote is undone while dbParm is read, so the database name holds just one.
    QTest::newRow("postgres doubled quote")
        << props(jdbc, postgresParm(QStringLiteral("jdbc:postgresql://h/o''brien")))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=o'brien;PROTOCOL=7.4-0;UID=sa;PWD=pw") << false;
    QTest::newRow("interface name ignores case")
        << props(QStringLiteral("jdbc"), postgresParm(QStringLiteral("jdbc:postgresql://h/erp")))
        << QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=h;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD=pw") << false;

    // This prefix leaves the quote after URL= open; each row below closes it at the end of its own
    // text.
    const QString sqlServer = QStringLiteral("Driver='com.microsoft.sqlserver.jdbc.SQLServerDriver',URL='jdbc:sqlserver://");
    // The property is written databasename here and databaseName in the next row; both must be
    // found.
    QTest::newRow("sql server jdbc")
        << props(jdbc, sqlServer + QStringLiteral("srv01:1433;databasename=erp'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    // A named instance stays in SERVER after its backslash, and no PORT is added.
    QTest::newRow("sql server jdbc instance")
        << props(jdbc, sqlServer + QStringLiteral("srv01\\inst;databaseName=erp'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01\\inst;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    // The database name ends at the next semicolon. The property user=x is dropped, and the login
    // still comes from the session properties.
    QTest::newRow("sql server jdbc database with property")
        << props(jdbc, sqlServer + QStringLiteral("srv01;databasename=erp;user=x'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;

    const QString oleDb = QStringLiteral("OLE DB");
    // For OLE DB the server stands in DATASOURCE, while the database is nested one level deeper,
    // inside the text of PROVIDERSTRING.
    QTest::newRow("ole db")
        << props(oleDb, QStringLiteral("PROVIDER='SQLOLEDB',DATASOURCE='srv01',PROVIDERSTRING='database=erp'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    // In DATASOURCE a comma sets off the port. The native client row further down uses a colon in
    // the server name instead, and both end as PORT=1433.
    QTest::newRow("ole db with port")
        << props(oleDb, QStringLiteral("PROVIDER='SQLOLEDB',DATASOURCE='srv01,1433',PROVIDERSTRING='database=erp'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4")
        << true;
    // When dbParm names neither server nor database, serverName and database of the session
    // properties fill in.
    QTest::newRow("ole db from properties")
        << props(oleDb, QStringLiteral("PROVIDER='SQLOLEDB'"), QStringLiteral("srv02"), QStringLiteral("erp2"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv02;DATABASE=erp2;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    // A semicolon in the server name is allowed for this driver and gets braces: s''1;UID=evil is
    // read as s'1;UID=evil and stays one value.
    QTest::newRow("ole db server with quote and attribute")
        << props(oleDb, QStringLiteral("PROVIDER='SQLOLEDB',DATASOURCE='s''1;UID=evil',PROVIDERSTRING='database=erp'"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER={s'1;UID=evil};DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;

    // Here the two sources are mixed: the server comes from the session properties, the database
    // from dbParm.
    QTest::newRow("native client")
        << props(QStringLiteral("SNC SQL Native Client(OLE DB)"), QStringLiteral("Database='erp'"),
                 QStringLiteral("srv01"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    QTest::newRow("native client with port")
        << props(QStringLiteral("SNC SQL Native Client(OLE DB)"), QStringLiteral("Database='erp'"),
                 QStringLiteral("srv01:1433"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=7.4") << true;
    // This interface uses protocol version 5.0 where the other FreeTDS rows use 7.4. Its dbParm is
    // empty, so both server and database come from the properties.
    QTest::newRow("sybase")
        << props(QStringLiteral("SYC Adaptive Server Enterprise"), QString(), QStringLiteral("ase01"),
                 QStringLiteral("erp"))
        << QStringLiteral("DRIVER={FreeTDS};SERVER=ase01;DATABASE=erp;UID=sa;PWD=pw;TDS_Version=5.0") << true;

    // A ConnectString that names a driver is passed on as written. The sa and pw from props() are
    // not added, and the braces in it are not rewritten.
    QTest::newRow("odbc connect string used unchanged")
        << props(QStringLiteral("ODBC"), QStringLiteral("ConnectString='DRIVER={SQLite3};Database=/tmp/a.db;PWD={x}};y}'"))
        << QStringLiteral("DRIVER={SQLite3};Database=/tmp/a.db;PWD={x}};y}") << false;
}

void TestConnectionString::driverStrings()
{
    QFETCH(SessionProperties, properties);
    QFETCH(QString, expected);
    QFETCH(bool, wide);
    // The default SessionConfig supplies the driver names that the expected strings contain, so
    // changing those defaults breaks these rows.
    const ConnectTarget target = platform::connectTarget(properties, SessionConfig{});
    // Checked first, so that a refused row shows its error message and not just a wrong kind.
    QCOMPARE(target.error, QString());
    QCOMPARE(target.kind, ConnectTarget::Kind::DriverString);
    QCOMPARE(target.connectionString, expected);
    QCOMPARE(target.wide, wide);
}

void TestConnectionString::firebirdTargets_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("database");
    // The port moves behind a slash and the path behind a colon: srv01:3050/C:/data/erp.fdb
    // becomes srv01/3050:C:/data/erp.fdb. The colon of the drive letter is part of the path.
    QTest::newRow("with port") << QStringLiteral("//srv01:3050/C:/data/erp.fdb") << QStringLiteral("srv01/3050:C:/data/erp.fdb");
    // The first slash after the server only separates. The second belongs to the path and keeps it
    // absolute.
    QTest::newRow("without port") << QStringLiteral("//srv01//var/lib/firebird/erp.fdb")
                                  << QStringLiteral("srv01:/var/lib/firebird/erp.fdb");
    // Without the leading slashes the text already has the client's form and stays unchanged.
    QTest::newRow("server form") << QStringLiteral("srv01/3050:/data/erp.fdb") << QStringLiteral("srv01/3050:/data/erp.fdb");
    // The client takes the path as a whole: nothing in it reads as a login.
    QTest::newRow("path with attribute") << QStringLiteral("//srv01/erp.fdb;UID=sysdba")
                                         << QStringLiteral("srv01:erp.fdb;UID=sysdba");
}

void TestConnectionString::firebirdTargets()
{
    QFETCH(QString, url);
    QFETCH(QString, database);
    const ConnectTarget target = platform::connectTarget(
        props(QStringLiteral("JDBC"), QStringLiteral("Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql:")
                                          + url + QLatin1Char('\'')),
        SessionConfig{});
    QCOMPARE(target.error, QString());
    QCOMPARE(target.kind, ConnectTarget::Kind::Firebird);
    QCOMPARE(target.database, database);
    // The login travels in fields of its own and is not worked into the database text; the
    // connection string stays empty for this kind.
    QCOMPARE((QStringList{target.user, target.password}), (QStringList{QStringLiteral("sa"), QStringLiteral("pw")}));
    QCOMPARE(target.connectionString, QString());
}

// The rows agree with one way to split: the password starts at the first ;PWD= that follows a
// ;UID=, and the user at the last ;UID= before that point. Whatever stands before the user belongs
// to the data source name.
void TestConnectionString::dataSources_data()
{
    QTest::addColumn<QString>("dbParm");
    QTest::addColumn<QStringList>("expected"); // data source, user, password

    const auto row = [](const char *name, const QString &dbParm, const QStringList &expected) {
        QTest::newRow(name) << dbParm << expected;
    };
    row("plain", QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD='"),
        {QStringLiteral("erpdb"), QStringLiteral("sa"), QString()});
    row("password naming another data source", QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=p;DSN=other'"),
        {QStringLiteral("erpdb"), QStringLiteral("sa"), QStringLiteral("p;DSN=other")});
    // The password begins at the first marker after the user, so the later UID and PWD remain part
    // of it.
    row("password with both markers", QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=p;UID=x;PWD=y'"),
        {QStringLiteral("erpdb"), QStringLiteral("sa"), QStringLiteral("p;UID=x;PWD=y")});
    row("user naming another data source", QStringLiteral("ConnectString='DSN=erpdb;UID=s;DSN=other;PWD=p'"),
        {QStringLiteral("erpdb"), QStringLiteral("s;DSN=other"), QStringLiteral("p")});
    // Two user markers stand before the password. The last one wins, which leaves erp;UID=x as the
    // name of the data source.
    row("data source with user marker", QStringLiteral("ConnectString='DSN=erp;UID=x;UID=sa;PWD=p'"),
        {QStringLiteral("erp;UID=x"), QStringLiteral("sa"), QStringLiteral("p")});
    // A password marker ahead of the user can't start the password, so it stays in the name.
    row("data source with password marker", QStringLiteral("ConnectString='DSN=erp;PWD=x;UID=sa;PWD=p'"),
        {QStringLiteral("erp;PWD=x"), QStringLiteral("sa"), QStringLiteral("p")});
    // {x}} is no complete braced value, because its doubled brace stands for one brace and nothing
    // closes the value. It is therefore taken literally; compare {{x}}} in the next table, which
    // reads as {x}.
    row("quote and braces", QStringLiteral("ConnectString='DSN=erpdb;UID=o''brien;PWD={x}}'"),
        {QStringLiteral("erpdb"), QStringLiteral("o'brien"), QStringLiteral("{x}}")});
    // Blanks right after the equals sign belong to the value and must survive.
    row("leading blanks", QStringLiteral("ConnectString='DSN= erpdb;UID= sa;PWD= p'"),
        {QStringLiteral(" erpdb"), QStringLiteral(" sa"), QStringLiteral(" p")});
    row("lower-case keys", QStringLiteral("connectstring='dsn=erpdb;uid=sa;pwd=p'"),
        {QStringLiteral("erpdb"), QStringLiteral("sa"), QStringLiteral("p")});
    // These blanks lie outside the quotes, around the parameter, and are dropped.
    row("blanks around the parameter", QStringLiteral(" ConnectString = 'DSN=a;UID=b;PWD=c' "),
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    row("chinese", QStringLiteral("ConnectString='DSN=销售;UID=用户;PWD=密码'"),
        {QStringLiteral("销售"), QStringLiteral("用户"), QStringLiteral("密码")});
}

void TestConnectionString::dataSources()
{
    QFETCH(QString, dbParm);
    QFETCH(QStringList, expected);
    // props() also sets sa and pw, but the login has to come from ConnectString: the first row
    // expects an empty password, not pw.
    const ConnectTarget target = platform::connectTarget(props(QStringLiteral("ODBC"), dbParm), SessionConfig{});
    QCOMPARE(target.error, QString());
    QCOMPARE(target.kind, ConnectTarget::Kind::DataSource);
    QCOMPARE((QStringList{target.dataSource, target.user, target.password}), expected);
    QCOMPARE(target.connectionString, QString());
}

// What the tools build from a data source and a login is read back whole,
// whatever the values hold.
void TestConnectionString::odbcConnectParameters_data()
{
    QTest::addColumn<QStringList>("values"); // data source, user, password
    QTest::addColumn<QString>("dbParm");

    const auto row = [](const char *name, const QStringList &values, const QString &dbParm) {
        QTest::newRow(name) << values << dbParm;
    };
    // An empty password still writes its PWD= marker, which marks where the user ends when the
    // text is read back.
    row("plain", {u"erpdb"_s, u"sa"_s, QString()}, u"ConnectString='DSN=erpdb;UID=sa;PWD='"_s);
    row("quote doubled", {u"erpdb"_s, u"o'brien"_s, u"it's"_s}, u"ConnectString='DSN=erpdb;UID=o''brien;PWD=it''s'"_s);
    row("semicolon braced", {u"erpdb"_s, u"sa"_s, u"p;DSN=other"_s},
        u"ConnectString='DSN=erpdb;UID=sa;PWD={p;DSN=other}'"_s);
    // Both values contain the other's marker. The braces hide them, so the split by markers is not
    // misled when the text is read back.
    row("user with both markers", {u"erpdb"_s, u"a;PWD=b"_s, u"c;UID=d"_s},
        u"ConnectString='DSN=erpdb;UID={a;PWD=b};PWD={c;UID=d}'"_s);
    // The value {x} is wrapped in a further pair of braces and its own closing brace is doubled,
    // which gives three at the end.
    row("braces doubled", {u"erpdb"_s, u"sa"_s, u"{x}"_s}, u"ConnectString='DSN=erpdb;UID=sa;PWD={{x}}}'"_s);
    // Both a leading and a trailing blank call for braces.
    row("blanks kept", {u"erpdb"_s, u" sa"_s, u"pw "_s}, u"ConnectString='DSN=erpdb;UID={ sa};PWD={pw }'"_s);
    // Two layers are applied in turn: the braces first, giving {a'b;c}, then the doubling of
    // quotes for dbParm, giving {a''b;c}.
    row("quote in braces", {u"erpdb"_s, u"sa"_s, u"a'b;c"_s}, u"ConnectString='DSN=erpdb;UID=sa;PWD={a''b;c}'"_s);
    row("equals sign", {u"erpdb"_s, u"sa"_s, u"a=b"_s}, u"ConnectString='DSN=erpdb;UID=sa;PWD={a=b}'"_s);
}

void TestConnectionString::odbcConnectParameters()
{
    QFETCH(QStringList, values);
    QFETCH(QString, dbParm);
    QCOMPARE(platform::odbcConnectParameters(values.at(0), values.at(1), values.at(2)), dbParm);
    // The expected text goes back through connectTarget(), so writer and reader are tested against
    // each other. A change to the quoting on one side alone fails here.
    const ConnectTarget target = platform::connectTarget(props(u"ODBC"_s, dbParm), SessionConfig{});
    QCOMPARE(target.error, QString());
    QCOMPARE(target.kind, ConnectTarget::Kind::DataSource);
    QCOMPARE((QStringList{target.dataSource, target.user, target.password}), values);
}

// The driver and attributes columns play the part of the data source lookup. An empty expected
// text means that no driver string may come out.
void TestConnectionString::dataSourceTargets_data()
{
    QTest::addColumn<QString>("dbParm");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Attributes>("attributes");

    const QString sqlite = QStringLiteral("SQLite3");
    QTest::newRow("plain") << QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=pw'") << sqlite
                           << QStringLiteral("DRIVER={SQLite3};UID=sa;PWD=pw") << Attributes();
    // Empty logins are left out entirely. Passing UID= and PWD= on would state an empty login
    // explicitly.
    QTest::newRow("empty login left out") << QStringLiteral("ConnectString='DSN=erpdb;UID=;PWD='") << sqlite
                                          << QStringLiteral("DRIVER={SQLite3}") << Attributes();
    // The driver may be the path of a library as well as a registered name; both go between the
    // braces.
    QTest::newRow("driver library path")
        << QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=pw'") << QStringLiteral("/opt/x/libdrv.so")
        << QStringLiteral("DRIVER={/opt/x/libdrv.so};UID=sa;PWD=pw") << Attributes();
    QTest::newRow("chinese") << QStringLiteral("ConnectString='DSN=销售;UID=用户;PWD=密码'") << sqlite
                             << QStringLiteral("DRIVER={SQLite3};UID=用户;PWD=密码") << Attributes();
    // A password that would need braces gives no driver string at all here, unlike in the
    // PostgreSQL rows, where it is braced. The rows with a brace and with a leading blank follow
    // the same rule.
    QTest::newRow("password with attribute") << QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=p;Database=x'")
                                             << sqlite << QString() << Attributes();
    QTest::newRow("password with brace") << QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=x}'") << sqlite
                                         << QString() << Attributes();
    QTest::newRow("user with leading blank") << QStringLiteral("ConnectString='DSN=erpdb;UID= sa;PWD=pw'") << sqlite
                                             << QString() << Attributes();
    // The name of the data source is read as erp;UID=x, and that too ends without a result.
    QTest::newRow("data source with user marker") << QStringLiteral("ConnectString='DSN=erp;UID=x;UID=sa;PWD=p'")
                                                  << sqlite << QString() << Attributes();
    QTest::newRow("no driver found") << QStringLiteral("ConnectString='DSN=erpdb;UID=sa;PWD=pw'") << QString()
                                     << QString() << Attributes();
    // This text names a driver, so connectTarget() doesn't return a data source and there is
    // nothing to join.
    QTest::newRow("not a data source") << QStringLiteral("ConnectString='DRIVER={SQLite3};Database=/tmp/a.db'")
                                       << sqlite << QString() << Attributes();
    const Attributes shop = {{u"Server"_s, u"localhost"_s}, {u"Port"_s, u"3306"_s}, {u"Database"_s, u"shop"_s},
                             {u"UID"_s, u"corvane"_s}};
    // The login in ConnectString has no user, so the UID stored with the data source is kept. DBQ
    // repeats the value of Database and follows the stored attributes; the given password comes
    // last.
    QTest::newRow("values of the data source") << QStringLiteral("ConnectString='DSN=shop;UID=;PWD=pemtor'") << u"MariaDB"_s
                                               << u"DRIVER={MariaDB};Server=localhost;Port=3306;Database=shop;UID=corvane;DBQ=shop;PWD=pemtor"_s
                                               << shop;
    // The given user replaces the stored one, which is dropped from its place among the attributes
    // so that UID appears once.
    QTest::newRow("given login wins") << QStringLiteral("ConnectString='DSN=shop;UID=sa;PWD=pw'") << u"MariaDB"_s
                                      << u"DRIVER={MariaDB};Server=localhost;Port=3306;Database=shop;DBQ=shop;UID=sa;PWD=pw"_s
                                      << shop;
    // The server comes from the stored attributes alone, and with no Database among them no DBQ is
    // added.
    QTest::newRow("freetds data source, server once")
        << QStringLiteral("ConnectString='DSN=ase;UID=sa;PWD=pw'") << u"FreeTDS"_s
        << u"DRIVER={FreeTDS};Server=10.0.0.5;Port=5000;TDS_Version=5.0;UID=sa;PWD=pw"_s
        << Attributes{{u"Server"_s, u"10.0.0.5"_s}, {u"Port"_s, u"5000"_s}, {u"TDS_Version"_s, u"5.0"_s}};
    // Database is the path of a file here, and DBQ carries the same path.
    QTest::newRow("access file named once by DBQ")
        << QStringLiteral("ConnectString='DSN=fin;UID=sa;PWD=pw'") << u"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"_s
        << u"DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so};Database=/srv/fin.mdb;DBQ=/srv/fin.mdb;UID=sa;PWD=pw"_s
        << Attributes{{u"Database"_s, u"/srv/fin.mdb"_s}};
    // The rule for logins holds for stored attributes as well: the semicolon in the path means no
    // driver string.
    QTest::newRow("value that needs braces") << QStringLiteral("ConnectString='DSN=a;UID=sa;PWD=pw'") << sqlite << QString()
                                             << Attributes{{u"Database"_s, u"/srv/a;b.db"_s}};
}

void TestConnectionString::dataSourceTargets()
{
    QFETCH(QString, dbParm);
    QFETCH(QString, driver);
    QFETCH(QString, expected);
    QFETCH(Attributes, attributes);
    const ConnectTarget target = platform::connectTarget(props(QStringLiteral("ODBC"), dbParm), SessionConfig{});
    platform::DataSourceLookup found;
    found.driver = driver;
    found.attributes = attributes;
    const std::optional<ConnectTarget> whole = platform::dataSourceTarget(target, found);
    // A missing result counts as an empty string, which is how the rows with an empty expected
    // text pass.
    QCOMPARE(whole ? whole->connectionString : QString(), expected);
    // The flag is set for the driver name FreeTDS only. With no result the left side is false, so
    // a FreeTDS row must also produce a target to pass.
    QCOMPARE(whole && whole->wide, driver == u"FreeTDS"_s);
}

void TestConnectionString::errors_data()
{
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<QString>("dbParm");
    QTest::addColumn<QString>("expected");

    const QString odbc = QStringLiteral("ODBC");
    // Shared by the two rows with bad quotes: one value that never ends and one with text left
    // after its end.
    const QString unreadable = QStringLiteral(
        "无法读取连接参数: 引号中的值没有结束, 或其后还有多余的文字.");
    QTest::newRow("no interface") << QString() << QString() << QStringLiteral("未设置数据库接口.");
    // Oracle interfaces are recognised and refused for the lack of a client, with the full
    // interface name in the message. An unknown one such as DB2 gets a different text.
    QTest::newRow("oracle 8")
        << QStringLiteral("O84 Oracle8/8i (8.x.4+)") << QString()
        << QStringLiteral(
               "数据库接口 \"O84 Oracle8/8i (8.x.4+)\" 需要 Oracle 客户端, 本系统没有安装.");
    QTest::newRow("oracle 9")
        << QStringLiteral("O90 Oracle9i (9.0.1)") << QString()
        << QStringLiteral(
               "数据库接口 \"O90 Oracle9i (9.0.1)\" 需要 Oracle 客户端, 本系统没有安装.");
    QTest::newRow("unknown interface") << QStringLiteral("DB2") << QString()
                                       << QStringLiteral("不支持数据库接口 \"DB2\".");
    // This row and the next two part three cases that are easy to merge: no ConnectString, an
    // empty one, and one whose data source name is empty.
    QTest::newRow("odbc without connect string")
        << odbc << QStringLiteral("Database='erp'")
        << QStringLiteral("ODBC 连接参数中没有 ConnectString.");
    QTest::newRow("odbc empty connect string") << odbc << QStringLiteral("ConnectString=''")
                                               << QStringLiteral("ConnectString 为空.");
    QTest::newRow("odbc empty data source") << odbc << QStringLiteral("ConnectString='DSN=;UID=sa;PWD='")
                                            << QStringLiteral("ConnectString 中没有数据源名称.");
    QTest::newRow("quote not closed") << odbc << QStringLiteral("ConnectString='DSN=a;UID=b;PWD=c") << unreadable;
    // The quote after the o ends the value, so brien and the rest are left over. Written as
    // o''brien the same login is accepted.
    QTest::newRow("quote not doubled") << odbc << QStringLiteral("ConnectString='DSN=a;UID=o'brien;PWD=c'")
                                       << unreadable;
    QTest::newRow("jdbc without driver") << QStringLiteral("JDBC") << QStringLiteral("URL='jdbc:postgresql://h/d'")
                                         << QStringLiteral("JDBC 连接参数中没有 Driver.");
    QTest::newRow("jdbc unknown driver")
        << QStringLiteral("JDBC") << QStringLiteral("Driver='com.ibm.db2.jcc.DB2Driver',URL='jdbc:db2://h/d'")
        << QStringLiteral("不支持 JDBC 驱动 \"com.ibm.db2.jcc.DB2Driver\".");
    // Server and database are both required. This URL lacks the server and the next one the
    // database, and both give the same message.
    QTest::newRow("postgres url without server")
        << QStringLiteral("JDBC") << postgresParm(QStringLiteral("jdbc:postgresql:erp"))
        << QStringLiteral("JDBC URL 的格式应为 jdbc:postgresql://server/database.");
    QTest::newRow("postgres url without database")
        << QStringLiteral("JDBC") << postgresParm(QStringLiteral("jdbc:postgresql://h"))
        << QStringLiteral("JDBC URL 的格式应为 jdbc:postgresql://server/database.");
    // The driver class decides which URL form is expected, so a PostgreSQL URL under the SQL
    // Server class is refused with the SQL Server form in the message.
    QTest::newRow("sql server url")
        << QStringLiteral("JDBC")
        << QStringLiteral("Driver='com.microsoft.sqlserver.jdbc.SQLServerDriver',URL='jdbc:postgresql://h/d'")
        << QStringLiteral("JDBC URL 的格式应为 jdbc:sqlserver://server;databaseName=database.");
    QTest::newRow("firebird url")
        << QStringLiteral("JDBC") << QStringLiteral("Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql://h'")
        << QStringLiteral("JDBC URL 的格式应为 jdbc:firebirdsql://server/path.");
    QTest::newRow("ole db without provider") << QStringLiteral("OLE DB") << QStringLiteral("DATASOURCE='srv01'")
                                             << QStringLiteral("OLE DB 连接参数中没有 PROVIDER.");
    QTest::newRow("ole db other provider")
        << QStringLiteral("OLE DB") << QStringLiteral("PROVIDER='MSDAORA',DATASOURCE='srv01'")
        << QStringLiteral("不支持 OLE DB 提供程序 \"MSDAORA\".");
    // For PostgreSQL a semicolon in the database or server name is refused, while one in the
    // password is braced.
    QTest::newRow("postgres database with attribute")
        << QStringLiteral("JDBC") << postgresParm(QStringLiteral("jdbc:postgresql://h/erp;UID=postgres"))
        << QStringLiteral("数据库名称不能包含 ; 字符");
    QTest::newRow("postgres server with attribute")
        << QStringLiteral("JDBC") << postgresParm(QStringLiteral("jdbc:postgresql://h;SERVER=evil/erp"))
        << QStringLiteral("数据库服务器不能包含 ; 字符");
    // The third slash follows directly on the first two, so the server is empty although a path is
    // there.
    QTest::newRow("firebird url without server")
        << QStringLiteral("JDBC") << QStringLiteral("Driver='org.firebirdsql.jdbc.FBDriver',URL='jdbc:firebirdsql:///data/erp.fdb'")
        << QStringLiteral("JDBC URL 的格式应为 jdbc:firebirdsql://server/path.");
    // The name holds semicolons too, but the message must name the closing brace, which is refused
    // even though this driver's server name may carry a semicolon in braces.
    QTest::newRow("freetds database with brace")
        << QStringLiteral("SNC SQL Native Client(OLE DB)") << QStringLiteral("Database='a};PORT=5999;x={'")
        << QStringLiteral("数据库名称不能包含 } 字符");
}

void TestConnectionString::errors()
{
    QFETCH(QString, dbms);
    QFETCH(QString, dbParm);
    QFETCH(QString, expected);
    const ConnectTarget target = platform::connectTarget(props(dbms, dbParm), SessionConfig{});
    QCOMPARE(target.kind, ConnectTarget::Kind::Invalid);
    QCOMPARE(target.error, expected);
    // An invalid target must hold no half-built string that a caller could pass on to a driver.
    QCOMPARE(target.connectionString, QString());
}

// Driver names from the configuration replace the defaults. They follow the same brace rule as
// values: Postgre}SQL appears as Postgre}}SQL inside its braces.
void TestConnectionString::configuredDriverNames()
{
    SessionConfig config;
    config.postgresDriver = QStringLiteral("Postgre}SQL");
    config.tdsDriver = QStringLiteral("TDS 1.3");
    const auto pg = platform::connectTarget(
        props(QStringLiteral("JDBC"), postgresParm(QStringLiteral("jdbc:postgresql://h/erp"))), config);
    QCOMPARE(pg.connectionString, QStringLiteral("DRIVER={Postgre}}SQL};SERVER=h;DATABASE=erp;PROTOCOL=7.4-0;UID=sa;PWD=pw"));
    // No database is given in this case, so the DATABASE attribute is missing from the result.
    const auto tds = platform::connectTarget(
        props(QStringLiteral("SYC Adaptive Server Enterprise"), QString(), QStringLiteral("ase")), config);
    QCOMPARE(tds.connectionString, QStringLiteral("DRIVER={TDS 1.3};SERVER=ase;UID=sa;PWD=pw;TDS_Version=5.0"));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connection_string.moc"
