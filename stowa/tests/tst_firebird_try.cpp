#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/registration_firebird.h"
#include "tests/support/sandbox.h"
#include "tests/support/scripted_dialogs.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

testsupport::ScriptedDialogs *shown = nullptr;
// Whether the user was shown the wait each time the driver was asked to connect.
QList<bool> busyAtConnect;

} // namespace

// Called by the stand-in driver from inside its connect.
extern "C" Q_DECL_EXPORT void noteConnectAttempt()
{
    busyAtConnect << (shown && shown->isBusy());
}

class TestFirebirdTry : public QObject
{
    Q_OBJECT

private slots:
    void busyWhileTheNewSourceIsTried();
};

// Trying a Firebird data source just loaded can take the whole login timeout;
// the user is shown the wait meanwhile, and not after.
void TestFirebirdTry::busyWhileTheNewSourceIsTried()
{
    testsupport::Sandbox box;
    QVERIFY(box.writeFile(u"prog/libfbclient.so"_s, {}));
    QVERIFY(QFile::link(QStringLiteral(FAKE_ODBC_DRIVER), box.path(u"prog/libOdbcFb.so"_s)));
    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session(settings.sessionConfig());
    testsupport::ScriptedDialogs dialogs;
    shown = &dialogs;
    dialogs.answerBox(1); // loaded
    QVERIFY(stowa::uf_fbstowa(registry, dialogs, session, settings, box.path(u"prog"_s), u"FBTRY"_s,
                              u"/data/fbtry.fdb"_s));
    QCOMPARE(dialogs.boxes().size(), 1);
    QCOMPARE(busyAtConnect, QList<bool>{true});
    QVERIFY(!dialogs.isBusy());
    QVERIFY(!session.isConnected());
}

QTEST_MAIN(TestFirebirdTry)
#include "tst_firebird_try.moc"
