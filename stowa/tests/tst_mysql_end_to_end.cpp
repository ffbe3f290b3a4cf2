#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/connection_test.h"
#include "stowa/registration_mysql.h"
#include "tests/support/sandbox.h"
#include "tests/support/servers.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr auto mariadbDriver = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";

} // namespace

// A MySQL data source registered by the loader, used by other programs and by
// the loader's own test against the MariaDB server of scripts/start-servers.
// The driver manager reads its folder once per process: one sandbox, one
// registration, for the whole run.
class tst_MysqlEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void isqlUsesTheDataSource_data();
    void isqlUsesTheDataSource();
    void loaderTestReadsSysinfo();

private:
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void tst_MysqlEndToEnd::initTestCase()
{
    NORVIX_REQUIRE_MARIADB();
    QVERIFY2(QFile::exists(QString::fromLatin1(mariadbDriver)), "the MariaDB ODBC driver (odbc-mariadb) is missing");
    // As the loader does, before the first ODBC call.
    platform::Session::useSystemDataSourcesOnly();

    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
    QVERIFY(QDir().mkpath(m_box->path(u"prog"_s)));
    QVERIFY(QFile::link(QString::fromLatin1(mariadbDriver), m_box->path(u"prog/libmyodbc5.so"_s)));

    platform::Registry registry;
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1);
    QVERIFY(stowa::uf_mysqlstowa(registry, dialogs, m_box->path(u"prog"_s), u"shop"_s));
    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(dialogs.boxes().front().text, u"数据库 shop 加载成功."_s);
}

void tst_MysqlEndToEnd::cleanupTestCase()
{
    m_box.reset();
}

void tst_MysqlEndToEnd::isqlUsesTheDataSource_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");

    QTest::newRow("the product's login") << u"pemtor"_s << 0 << u"shop|V5.1.0\n"_s;
    QTest::newRow("a wrong password: the server refuses")
        << u"pemtor-not"_s << 1
        << u"[28000][unixODBC][ma-3.1.15]Access denied for user 'corvane'@'localhost' (using password: YES)\n"_s;
}

void tst_MysqlEndToEnd::isqlUsesTheDataSource()
{
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QProcess isql;
    isql.start(u"isql"_s, {u"shop"_s, u"corvane"_s, password, u"-b"_s, u"-v"_s, u"-d|"_s});
    QVERIFY2(isql.waitForStarted(), "isql (unixodbc) is missing");
    isql.write("select db_name , db_mdbversion from sys_sysinfo \n");
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(isql.readAllStandardOutput()), output);
    QCOMPARE(isql.exitCode(), exitCode);
}

// The test button's connection, with the loader's own accounts.
void tst_MysqlEndToEnd::loaderTestReadsSysinfo()
{
    platform::Settings settings(u"stowa"_s);
    platform::Session session(settings.sessionConfig());
    const stowa::ConnectOutcome outcome = stowa::connectDataSource(session, settings, u"shop"_s, QString());
    QCOMPARE(outcome.errorText, QString());
    QCOMPARE(outcome.code, 0L);
    // The session connects with DRIVER= to get past the driver manager's cache;
    // the MariaDB driver then reads nothing of the data source itself, so its
    // values must come along (no database would be selected otherwise).
    QCOMPARE(outcome.probeCode, 0L);
    QCOMPARE((QStringList{outcome.name, outcome.version}), (QStringList{u"shop"_s, u"V5.1.0"_s}));
    session.disconnect();
    QCOMPARE(session.sqlCode(), 0L);
}

QTEST_GUILESS_MAIN(tst_MysqlEndToEnd)
#include "tst_mysql_end_to_end.moc"
