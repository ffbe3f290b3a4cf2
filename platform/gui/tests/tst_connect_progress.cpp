#include "platform/gui/connect_progress.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>

#include <functional>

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

QTEST_MAIN(TestConnectProgress)
#include "tst_connect_progress.moc"
