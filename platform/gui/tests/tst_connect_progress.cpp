#include "platform/gui/connect_progress.h"
#include "platform/machine_registry.h"
#include "platform/odbc/session.h"
#include "platform/registry/odbc_keys.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <functional>

#include <unistd.h>

using platform::Session;
using namespace Qt::StringLiterals;

namespace {

QSemaphore answer; // released once per connect: the stand-in driver may answer
QSemaphore freed; // a connection handle was freed

void useFakeDriver(Session &s)
{
    s.properties.dbms = u"ODBC"_s;
    s.properties.dbParm = u"ConnectString='DRIVER=" FAKE_ODBC_DRIVER ";Database=x'"_s;
}

// Calls handle with each modal window that comes up while it lives.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> handle)
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [handle] {
            if (QWidget *modal = QApplication::activeModalWidget())
                handle(modal);
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

// Stands for pkexec while the administrator has not answered yet: it goes on
// to the helper once the file "answered" exists in the sandbox.
QString slowPkexec(const testsupport::Sandbox &box)
{
    const QByteArray answered = box.path(u"answered"_s).toUtf8();
    box.writeFile(u"pkexec"_s, "#!/bin/sh\nwhile [ ! -e '" + answered + "' ]; do sleep 0.01; done\nexec \"$@\"\n");
    QFile::setPermissions(box.path(u"pkexec"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return box.path(u"pkexec"_s);
}

} // namespace

extern "C" Q_DECL_EXPORT int fakeConnectAnswer()
{
    answer.acquire();
    return 1;
}

extern "C" Q_DECL_EXPORT void noteConnectionFreed()
{
    freed.release();
}

class TestConnectProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelGivesTheWindowBack();
    void quickConnectShowsNothing();
    void waitsForTheAdministrator_data();
    void waitsForTheAdministrator();

private:
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestConnectProgress::initTestCase()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
}

// The driver never answers while the window waits: the progress window says
// what is being connected, and 取消 ends the wait with a failure.
void TestConnectProgress::cancelGivesTheWindowBack()
{
    QString said, title;
    const ModalWatch watch([&](QWidget *modal) {
        title = modal->windowTitle();
        said = modal->findChild<QLabel *>(u"st_connecting"_s)->text();
        QPushButton *cancel = modal->findChild<QPushButton *>(u"cb_cancel"_s);
        QCOMPARE(cancel->text(), u"取消"_s);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    platform::ConnectProgress progress(std::chrono::milliseconds(0));
    Session s;
    s.setWaiter(&progress);
    useFakeDriver(s);
    s.connect(u"SALE1"_s);
    QCOMPARE(said, u"正在连接 SALE1 …"_s);
    QCOMPARE(title, u"提示"_s);
    QCOMPARE(s.sqlErrText(), u"SQLSTATE=HY008\n连接已取消."_s);
    QVERIFY(!s.isConnected());

    answer.release(); // the abandoned connect ends and is closed where it ran
    freed.acquire();
}

// A connect that ends before the delay shows no window at all.
void TestConnectProgress::quickConnectShowsNothing()
{
    int shown = 0;
    const ModalWatch watch([&shown](QWidget *modal) {
        ++shown;
        modal->close();
    });
    answer.release();
    platform::ConnectProgress progress(std::chrono::hours(1));
    Session s;
    s.setWaiter(&progress);
    useFakeDriver(s);
    s.connect(u"SALE1"_s);
    QCOMPARE(s.sqlErrText(), QString());
    QVERIFY(s.isConnected());
    QCOMPARE(shown, 0);
    s.disconnect();
    freed.acquire();
}

void TestConnectProgress::waitsForTheAdministrator_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("answered") << false
                              << QByteArray("[SALE1]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                                            "DatabaseName=SALE1\n");
    QTest::newRow("取消") << true << QByteArray();
}

// While the administrator is asked, the window goes on: the progress window
// comes up and events keep coming; 取消 ends pkexec and nothing is written.
void TestConnectProgress::waitsForTheAdministrator()
{
    QFETCH(bool, cancel);
    if (::geteuid() != 0)
        QSKIP("the helper runs as root only");
    testsupport::Sandbox box;
    platform::ConnectProgress progress(std::chrono::milliseconds(0));
    platform::Registry registry({box.odbcIni(), box.odbcinstIni(), box.store()},
                                platform::helperElevation({slowPkexec(box), QStringLiteral(HELPER_PROGRAM)}, {}, &progress));
    QString said;
    int seen = 0;
    const ModalWatch watch([&](QWidget *modal) {
        said = modal->findChild<QLabel *>(u"st_connecting"_s)->text();
        if (++seen < 3)
            return; // the prompt is still up: events go on meanwhile
        if (cancel)
            QTest::mouseClick(modal->findChild<QPushButton *>(u"cb_cancel"_s), Qt::LeftButton);
        else
            box.writeFile(u"answered"_s, {});
    });
    platform::RegistryBatch batch;
    batch.setString(platform::dataSourceKey(u"SALE1"_s), u"Driver"_s, u"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so"_s);
    batch.setString(platform::dataSourceKey(u"SALE1"_s), u"DatabaseName"_s, u"SALE1"_s);
    const platform::Status status = registry.commit(batch);
    QCOMPARE(said, u"正在等待管理员授权 …"_s);
    QVERIFY(seen >= 3);
    QCOMPARE(status.reason(), cancel ? u"需要管理员权限, 但是没有得到授权"_s : QString());
    QTEST(box.readFile(u"odbc/odbc.ini"_s), "written");
}

QTEST_MAIN(TestConnectProgress)
#include "tst_connect_progress.moc"
