#include "platform/odbc/driver_call.h"
#include "platform/odbc/session.h"
#include "tests/support/sandbox.h"

#include <QProcess>
#include <QSemaphore>
#include <QTest>

#include <thread>

using platform::Session;
using namespace Qt::StringLiterals;

namespace {

QSemaphore entered; // the driver is inside its connect
QSemaphore answer; // released once per connect: the driver may answer
QSemaphore freed; // a connection handle was freed
std::thread::id freedOn;

// Stands for the window: gives the attempt up or waits for its end.
class ScriptedWaiter : public platform::Waiter
{
public:
    enum class Step { CancelWhileInDriver, WaitForEnd, CancelAfterEnd };
    explicit ScriptedWaiter(Step step)
        : m_step(step)
    {
    }
    bool wait(platform::Pending &attempt, const QString &what) override
    {
        shown = what;
        QSemaphore over;
        attempt.whenFinished([&over] { over.release(); });
        entered.acquire();
        if (m_step == Step::CancelWhileInDriver)
            return false;
        answer.release();
        over.acquire();
        return m_step == Step::WaitForEnd;
    }
    bool settle(platform::Pending &) override { return false; }
    QString shown;

private:
    Step m_step;
};

void useFakeDriver(Session &s)
{
    s.properties.dbms = u"ODBC"_s;
    s.properties.dbParm = u"ConnectString='DRIVER=" FAKE_ODBC_DRIVER ";Database=x'"_s;
}

} // namespace

// The stand-in driver's questions, answered by the semaphores above.
extern "C" Q_DECL_EXPORT int fakeConnectAnswer()
{
    entered.release();
    answer.acquire();
    return 1;
}

extern "C" Q_DECL_EXPORT void noteConnectionFreed()
{
    freedOn = std::this_thread::get_id();
    freed.release();
}

// A connect runs on a thread of its own; the session's thread may give it up
// at any moment, and never touches the abandoned connection again.
class TestConnectThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectedHandsTheConnectionOver();
    void cancelWhileTheDriverHoldsOn();
    void cancelJustAfterTheEnd();
    void endsWhileADriverIsStuck();

private:
    std::unique_ptr<testsupport::Sandbox> m_box;
};

void TestConnectThread::initTestCase()
{
    m_box = std::make_unique<testsupport::Sandbox>();
    QVERIFY(m_box->isValid());
}

void TestConnectThread::connectedHandsTheConnectionOver()
{
    Session s;
    ScriptedWaiter waiter(ScriptedWaiter::Step::WaitForEnd);
    s.setWaiter(&waiter);
    useFakeDriver(s);
    s.connect(u"ERP"_s);
    QCOMPARE(s.sqlErrText(), QString());
    QVERIFY(s.isConnected());
    QCOMPARE(waiter.shown, u"正在连接 ERP …"_s);
    s.disconnect(); // the connection is this thread's now
    QCOMPARE(s.sqlCode(), 0L);
    freed.acquire();
    QCOMPARE(freedOn, std::this_thread::get_id());
}

void TestConnectThread::cancelWhileTheDriverHoldsOn()
{
    Session s;
    ScriptedWaiter waiter(ScriptedWaiter::Step::CancelWhileInDriver);
    s.setWaiter(&waiter);
    useFakeDriver(s);
    s.connect(); // returns while the driver is still inside its connect
    QCOMPARE(s.sqlCode(), -1L);
    QCOMPARE(s.sqlErrText(), u"SQLSTATE=HY008\n连接已取消."_s);
    QVERIFY(!s.isConnected());
    QVERIFY(platform::connectsRunning());
    QCOMPARE(freed.available(), 0);

    answer.release(); // the driver connects after all: the attempt's thread closes it
    freed.acquire();
    QVERIFY(freedOn != std::this_thread::get_id());
    QVERIFY(!s.isConnected());
}

void TestConnectThread::cancelJustAfterTheEnd()
{
    Session s;
    ScriptedWaiter waiter(ScriptedWaiter::Step::CancelAfterEnd);
    s.setWaiter(&waiter);
    useFakeDriver(s);
    s.connect();
    QCOMPARE(s.sqlErrText(), u"SQLSTATE=HY008\n连接已取消."_s);
    QVERIFY(!s.isConnected());
    freed.acquire();
    QVERIFY(freedOn != std::this_thread::get_id());
}

// A child gives up a connect whose driver never answers, then ends.
void TestConnectThread::endsWhileADriverIsStuck()
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--stuck-then-end"_s});
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 7);
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--stuck-then-end") == 0) {
        Session s;
        ScriptedWaiter waiter(ScriptedWaiter::Step::CancelWhileInDriver);
        s.setWaiter(&waiter);
        useFakeDriver(s);
        s.connect();
        if (s.sqlCode() != -1)
            return 1;
        platform::endIfConnectsRunning(7); // the driver still holds its thread
        return 2;
    }
    QCoreApplication app(argc, argv);
    TestConnectThread test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_connect_thread.moc"
