/*
 * Drives the desktop dialogs as a user would and checks both what they show and what they return.
 * A dialog call blocks until the dialog closes, so a test that opens one first arms
 * whenModalShows. Its timer fires inside the dialog's event loop, where the handler copies what it
 * needs into local variables and closes the dialog; the checks follow once the call has returned.
 */
#include "platform/gui/qt_dialogs.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using platform::Dialogs;

namespace {

// Calls handle with the modal dialog once it is up; handle must close it.
void whenModalShows(std::function<void(QWidget *)> handle)
{
    // Outlives this function, since the dialog opens only after it returns; the timer deletes
    // itself after its one use.
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Stopped before handle runs: handle may process events, and a timer still running
            // could call it again on the same dialog. deleteLater is needed because the timer is
            // still emitting timeout.
            poll->stop();
            poll->deleteLater();
            handle(modal);
        }
    });
    poll->start();
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void belongsToTheActiveWindow();
    void detailsBehindTheButton();
    void nameFilters_data();
    void nameFilters();
    void openFile_data();
    void openFile();
};

void TestQtDialogs::messageBox_data()
{
    QTest::addColumn<Dialogs::Icon>("icon");
    QTest::addColumn<Dialogs::Buttons>("buttons");
    QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or -1 for Escape
    QTest::addColumn<int>("shownIcon");
    QTest::addColumn<int>("shownButtons");
    QTest::addColumn<int>("defaultButton");
    // What messageBox returns: 1 for OK or Yes, 2 for No.
    QTest::addColumn<int>("expected");

    const int ok = QMessageBox::Ok;
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    const int escape = -1;
    const int information = QMessageBox::Information;
    const int critical = QMessageBox::Critical;
    const int question = QMessageBox::Question;
    using I = Dialogs::Icon;
    using B = Dialogs::Buttons;
    QTest::newRow("information, OK") << I::Information << B::Ok << ok << information << ok << ok << 1;
    QTest::newRow("stop sign, OK") << I::StopSign << B::Ok << ok << critical << ok << ok << 1;
    // With OK as the only button, Escape counts as pressing it and gives 1.
    QTest::newRow("OK box closed by Escape") << I::Information << B::Ok << escape << information << ok << ok << 1;
    // No is the default in every Yes/No row, so pressing Enter without reading does not agree to
    // anything.
    QTest::newRow("question, Yes") << I::Question << B::YesNo << yes << question << yesNo << no << 1;
    QTest::newRow("question, No") << I::Question << B::YesNo << no << question << yesNo << no << 2;
    // Escape answers like No and gives 2, never 1.
    QTest::newRow("Yes/No closed by Escape") << I::Question << B::YesNo << escape << question << yesNo << no << 2;
    QTest::newRow("stop sign, Yes/No, Yes") << I::StopSign << B::YesNo << yes << critical << yesNo << no << 1;
}

void TestQtDialogs::messageBox()
{
    QFETCH(Dialogs::Icon, icon);
    QFETCH(Dialogs::Buttons, buttons);
    QFETCH(int, press);

    // Copied while the box is up, as its pointer need not be valid once messageBox has returned.
    // The starting values match no row, so a handler that never ran fails the checks.
    struct Seen
    {
        bool isBox = false;
        QString title, text;
        int icon = -1, buttons = -1, defaultButton = -1;
        Qt::TextFormat format = Qt::AutoText;
    } seen;
    whenModalShows([&seen, press](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other modal window must still be closed, or the call below would not return; isBox
        // stays false and fails the test afterwards.
        if (!box) {
            modal->close();
            return;
        }
        // defaultButton() gives the button object; standardButton() turns it back into the enum
        // value that the row names, such as No.
        seen = {true, box->windowTitle(), box->text(), int(box->icon()), int(box->standardButtons()),
                int(box->standardButton(box->defaultButton())), box->textFormat()};
        if (press == -1)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(QMessageBox::StandardButton(press)), Qt::LeftButton);
    });

    platform::QtDialogs dialogs;
    const int result = dialogs.messageBox(u"提示"_s, u"数据库< SALE1 >已加载, 是否重新加载?"_s, icon, buttons);

    QVERIFY(seen.isBox);
    QCOMPARE(seen.title, u"提示"_s);
    QCOMPARE(seen.text, u"数据库< SALE1 >已加载, 是否重新加载?"_s);
    // As rich text, "< SALE1 >" could be taken for a tag and not shown as written.
    QCOMPARE(seen.format, Qt::PlainText);
    QTEST(seen.icon, "shownIcon");
    QTEST(seen.buttons, "shownButtons");
    QTEST(seen.defaultButton, "defaultButton");
    QTEST(result, "expected");
}

// Over the window the user works in, and with no title when none is given
// (not the program's name).
void TestQtDialogs::belongsToTheActiveWindow()
{
    QWidget window;
    window.show();
    window.activateWindow();
    // QtDialogs gets no parent here and falls back to the active window, so the test must wait
    // until this one really is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *parent = nullptr;
    QString title = u"unset"_s;
    whenModalShows([&](QWidget *modal) {
        parent = modal->parentWidget();
        title = modal->windowTitle();
        modal->close();
    });
    platform::QtDialogs dialogs;
    dialogs.messageBox(QString(), u"不是数据库文件."_s);
    QCOMPARE(parent, &window);
    // The title must be blank but not empty, because an empty one may be replaced by the program's
    // name.
    QVERIFY(!title.isEmpty());
    QCOMPARE(title.trimmed(), QString());

    // The message box took the activation; the window needs it back before the file dialog looks
    // for its owner.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    whenModalShows([&](QWidget *modal) {
        parent = modal->parentWidget();
        modal->close();
    });
    dialogs.setUseNativeFileDialog(false);
    dialogs.openFile(u"打开SQL文件"_s, u"SQL"_s, u"SQL 文件 (*.sql),*.sql"_s);
    QCOMPARE(parent, &window);
}

// The driver's reason waits behind the box's details button, as plain text.
void TestQtDialogs::detailsBehindTheButton()
{
    QString details = u"unset"_s;
    whenModalShows([&details](QWidget *modal) {
        details = static_cast<QMessageBox *>(modal)->detailedText();
        modal->close();
    });
    platform::QtDialogs dialogs;
    dialogs.messageBox(u"提示"_s, u"ERP 数据库连接失败, 请更改数据库连接参数后重试."_s, Dialogs::Icon::StopSign,
                       Dialogs::Buttons::Ok, u"SQLSTATE=08001\n<no server>"_s);
    QCOMPARE(details, u"SQLSTATE=08001\n<no server>"_s);

    // The same QtDialogs shows a second box, this time without details: those of the first must
    // not carry over.
    whenModalShows([&details](QWidget *modal) {
        details = static_cast<QMessageBox *>(modal)->detailedText();
        modal->close();
    });
    dialogs.messageBox(u"提示"_s, u"数据库连接成功."_s);
    QCOMPARE(details, QString());
}

void TestQtDialogs::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("label shows the pattern") << u"SQL 文件 (*.sql),*.sql"_s << QStringList{u"SQL 文件 (*.sql)"_s};
    QTest::newRow("several patterns")
        << u"数据库文件 (*.MDB;*.FDB;*.DB;*.DBF),*.MDB;*.FDB;*.DB;*.DBF"_s
        << QStringList{u"数据库文件 (*.MDB *.FDB *.DB *.DBF)"_s};
    // The label promises "*.db | *.mdb" but the pattern field says "*.*db", and the field wins.
    QTest::newRow("label shows other patterns") << u"数据库文件 (*.db | *.mdb),*.*db"_s
                                               << QStringList{u"数据库文件 (*.*db)"_s};
    QTest::newRow("plain label") << u"Scripts,*.sql;*.txt"_s << QStringList{u"Scripts (*.sql *.txt)"_s};
    // Four comma-separated fields make two label and pattern pairs. Qt would match "*.*" only
    // against names with a dot, hence the plain "*".
    QTest::newRow("two filters, every file") << u"SQL (*.sql),*.sql,All (*.*),*.*"_s
                                             << QStringList{u"SQL (*.sql)"_s, u"All (*)"_s};
    // A label without a pattern field offers every file.
    QTest::newRow("no pattern") << u"Everything"_s << QStringList{u"Everything (*)"_s};
    // An empty filter gives an empty list, not one nameless filter.
    QTest::newRow("empty") << QString() << QStringList();
}

void TestQtDialogs::nameFilters()
{
    QFETCH(QString, filter);
    QTEST(platform::qtNameFilters(filter), "expected");
}

void TestQtDialogs::openFile_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");

    QTest::newRow("file chosen") << true << 1;
    QTest::newRow("cancelled") << false << 0;
}

void TestQtDialogs::openFile()
{
    QFETCH(bool, accept);
    testsupport::Sandbox box;
    // The file must really exist, as a dialog in ExistingFile mode accepts nothing else.
    QVERIFY(box.writeFile(u"scripts/setup.sql"_s, "SELECT 1;\n"));
    const QString folder = box.path(u"scripts"_s);
    const QString file = box.path(u"scripts/setup.sql"_s);

    struct Seen
    {
        bool isFileDialog = false;
        QString title, suffix, folder;
        QStringList filters;
        int fileMode = -1, acceptMode = -1;
    } seen;
    whenModalShows([&seen, accept, file](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // Read before selectFile, which moves the dialog to the file's folder and would hide a
        // wrong starting folder.
        seen = {true, dialog->windowTitle(), dialog->defaultSuffix(), dialog->directory().absolutePath(),
                dialog->nameFilters(), int(dialog->fileMode()), int(dialog->acceptMode())};
        if (accept) {
            dialog->selectFile(file);
            // Through QDialog: QFileDialog keeps its override protected.
            static_cast<QDialog *>(dialog)->accept();
        } else {
            dialog->reject();
        }
    });

    platform::QtDialogs dialogs;
    dialogs.setUseNativeFileDialog(false);
    const Dialogs::FileChoice choice =
        dialogs.openFile(u"打开SQL文件"_s, u"SQL"_s, u"SQL 文件 (*.sql),*.sql"_s, folder);

    QVERIFY(seen.isFileDialog);
    QCOMPARE(seen.title, u"打开SQL文件"_s);
    QCOMPARE(seen.suffix, u"SQL"_s);
    QCOMPARE(seen.folder, folder);
    QCOMPARE(seen.filters, QStringList{u"SQL 文件 (*.sql)"_s});
    QCOMPARE(seen.fileMode, int(QFileDialog::ExistingFile));
    QCOMPARE(seen.acceptMode, int(QFileDialog::AcceptOpen));
    QTEST(choice.result, "result");
    // A choice gives 1 with the full path and the bare name "setup.sql"; cancelling gives 0 and
    // leaves both strings empty.
    QCOMPARE(choice.path, accept ? file : QString());
    QCOMPARE(choice.fileName, accept ? u"setup.sql"_s : QString());
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
