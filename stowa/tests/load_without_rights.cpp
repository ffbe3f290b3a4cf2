// Started by tst_load_without_rights as a user who may read the sandbox's ODBC
// files but not write them: the loader's real window on that sandbox, whose
// load and unload must be refused with one message and change nothing.
#include "platform/registry/registry.h"
#include "platform/odbc/session.h"
#include "platform/settings.h"
#include "stowa/globals.h"
#include "stowa/uo_pcb.h"
#include "stowa/w_tethra.h"
#include "tests/support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using Box = testsupport::ScriptedDialogs::Box;
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;

class LoadWithoutRights : public QObject
{
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
};

void LoadWithoutRights::refused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("chosen"); // below the sandbox; empty: no file dialog
    QTest::addColumn<QList<Box>>("boxes"); // the sandbox's folder stands as <box>

    const QString advice = u"需要管理员权限才能写入 <box>/odbc/odbc.ini. 请以管理员身份运行本程序 (从菜单启动时会询问管理员密码)."_s;
    QTest::newRow("load a chosen file") << u"uo_6"_s << u"data/a.db"_s
                                        << QList<Box>{{u"提示"_s, u"数据库 a 加载失败: "_s + advice, Icon::StopSign,
                                                       Buttons::Ok}};
    QTest::newRow("unload") << u"uo_2"_s << QString()
                            << QList<Box>{{u"提示"_s, u"是否要卸载数据库 DEMO ?"_s, Icon::Question, Buttons::YesNo},
                                          {u"提示"_s, u"数据库 DEMO 卸载失败: "_s + advice, Icon::StopSign,
                                           Buttons::Ok}};
}

void LoadWithoutRights::refused()
{
    QFETCH(QString, button);
    QFETCH(QString, chosen);
    QFETCH(QList<Box>, boxes);
    const QString box = QFileInfo(qEnvironmentVariable("ODBCSYSINI")).absolutePath();
    stowa::gs_dir = box + u"/prog"_s;
    platform::Registry registry;
    platform::Settings settings(u"stowa"_s);
    platform::Session session;
    testsupport::ScriptedDialogs dialogs;
    if (!chosen.isEmpty())
        dialogs.chooseFile(box + u'/' + chosen);
    for (qsizetype answer = 0; answer < boxes.size(); ++answer)
        dialogs.answerBox(1);
    stowa::w_tethra window(platform::Services{registry, dialogs, session, settings});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // It opens and lists what it may read.
    QCOMPARE(window.plb_2, QStringList{u"DEMO"_s});

    auto *pcb = window.findChild<stowa::uo_pcb *>(button);
    QVERIFY(pcb);
    QTest::mouseClick(pcb->cb_1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();

    for (Box &expected : boxes)
        expected.text.replace(u"<box>"_s, box);
    QCOMPARE(dialogs.boxes(), boxes);
    QCOMPARE(window.plb_2, QStringList{u"DEMO"_s});
}

QTEST_MAIN(LoadWithoutRights)
#include "load_without_rights.moc"
