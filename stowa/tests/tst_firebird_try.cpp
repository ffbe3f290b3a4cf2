#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/registration_firebird.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// How the cursor stood each time the driver was asked to connect.
QList<bool> busyAtConnect;

} // namespace

// Called by the stand-in driver from inside its connect.
extern "C" Q_DECL_EXPORT void noteConnectAttempt()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    busyAtConnect << (cursor && cursor->shape() == Qt::WaitCursor);
}

class TestFirebirdTry : public QObject
{
    Q_OBJECT

private slots:
    void busyWhileTheNewSourceIsTried();
};

// Trying a Firebird data source just loaded can take the whole login timeout;
// the user sees the wait cursor meanwhile, and the normal one after.
void TestFirebirdTry::busyWhileTheNewSourceIsTried()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"prog/libfbclient.so"_s, {}));
    QVERIFY(QFile::link(QStringLiteral(FAKE_ODBC_DRIVER), box.path(u"prog/libOdbcFb.so"_s)));
    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session(settings.sessionConfig());
    testsupport::ScriptedDialogs dialogs;
    dialogs.answerBox(1); // loaded
    QVERIFY(stowa::uf_fbstowa(registry, dialogs, session, settings, box.path(u"prog"_s), u"FBTRY"_s,
                              u"/data/fbtry.fdb"_s));
    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(busyAtConnect, QList<bool>{true});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!session.isConnected());
}

QTEST_MAIN(TestFirebirdTry)
#include "tst_firebird_try.moc"
