/*
 * Runs the manager window in tests on a registry file and an ini file written to a sandbox, and
 * reads back what it shows. A test calls store, then open, then show; the reading functions need
 * the window that open made.
 */
#include "tethra/tests/manager_fixture.h"

#include "tests/support/desktop_links.h"
#include "tethra/kvt_cb.h"
#include "tethra/kvt_sle.h"
#include "tethra/server_type_box.h"
#include "tethra/w_newcon.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace managertest {

QByteArray profile(const char *name, const char *type, const char *server, const char *database)
{
    // The arguments go in unescaped, so a backslash or quote in a value must come already escaped.
    // The user's groups are 5 * (115 + 3 - 34) = 420 for "s" and 5 * (97 + 6 - 34) = 345 for "a".
    return "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\TETHRA\\"_ba + name + "]\n\"Server_Type\"=\"" + type
        + "\"\n\"DB_User\"=\"420345\"\n\"DB_PWD\"=\"405455120\"\n\"DB_Server\"=\"" + server + "\"\n\"DB_Name\"=\""
        + database + "\"\n";
}

Fixture::Fixture()
{
    QVERIFY(box.writeFile(u"config/norvix/tethra.ini"_s,
                          testsupport::aboutSettings + "[manager]\nfirebirdPassword=fbsecret\n"));
}

void Fixture::store(const QByteArray &text)
{
    QVERIFY(box.writeFile(u"registry.reg"_s, "Windows Registry Editor Version 5.00\n" + text));
}

tethra::w_tethra &Fixture::open()
{
    registry = std::make_unique<platform::Registry>();
    settings = std::make_unique<platform::Settings>(u"tethra"_s);
    // The window is given the fixture's own objects, which are declared before it and so are
    // destroyed after it.
    window = std::make_unique<tethra::w_tethra>(platform::Services{*registry, dialogs, session, *settings});
    return *window;
}

bool Fixture::show()
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window.get());
}

QStringList Fixture::listed() const
{
    QStringList names;
    for (int row = 0; row < window->plb_1->count(); ++row)
        names << window->plb_1->item(row)->text();
    return names;
}

QString Fixture::selected() const
{
    const QList<QListWidgetItem *> items = window->plb_1->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

QStringList Fixture::form() const
{
    return {window->ddlb_srvtype->text(), window->sle_usr->text(), window->sle_pwd->text(),
            window->sle_dbsrvname->text(), window->sle_dbname->text()};
}

// Call this before the step that opens the dialog: the timer fires once events are processed
// again, which is when the modal dialog is up.
void Fixture::answerNewConnection(const QString &name)
{
    QTimer::singleShot(0, [name] {
        auto *dialog = qobject_cast<tethra::w_newcon *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Only a null name cancels; an empty one that is not null is typed and confirmed.
        if (name.isNull()) {
            dialog->cb_4->click();
            return;
        }
        dialog->sle_1->setText(name);
        dialog->cb_3->click();
    });
}

} // namespace managertest
