/*
 * Holds the shared steps of data-driven registration tests. The columns are declared with
 * addColumns; then, for each row, prepare runs before the code under test and verify after it. The
 * two read the same row and work on the same sandbox. Rows write "<box>" for the sandbox's root,
 * which is put in only when the test runs.
 */
#include "registration_case.h"

#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using Icon = platform::Dialogs::Icon;
using Buttons = platform::Dialogs::Buttons;

namespace registrationcase {
namespace {

QByteArray rooted(const testsupport::Sandbox &box, const QByteArray &bytes)
{
    return QByteArray(bytes).replace("<box>", box.root().toUtf8());
}

// Null and empty differ: QByteArray() leaves the file out, while "" creates an empty one.
void writeIfGiven(const testsupport::Sandbox &box, const QString &file, const QByteArray &bytes)
{
    if (!bytes.isNull())
        QVERIFY(box.writeFile(file, rooted(box, bytes)));
}

void compareFile(const testsupport::Sandbox &box, const QString &file, const QByteArray &expected)
{
    // A null expectation demands that the file is absent, so a row that expects an existing file
    // to stay unchanged must repeat its content.
    if (expected.isNull())
        QVERIFY2(!QFileInfo(box.path(file)).isFile(), qPrintable(file + u" was written"_s));
    else
        QCOMPARE(box.readFile(file), rooted(box, expected));
}

} // namespace

Box info(const QString &title, const QString &text)
{
    return {title, text, Icon::Information, Buttons::Ok};
}

Box stop(const QString &text)
{
    return {u"提示"_s, text, Icon::StopSign, Buttons::Ok};
}

QString rooted(const testsupport::Sandbox &box, const QString &text)
{
    return QString(text).replace(u"<box>"_s, box.root());
}

// QFETCH finds columns by name at run time, so names and types here must match those in prepare
// and verify.
void addColumns()
{
    QTest::addColumn<QByteArray>("odbcIniBefore");
    QTest::addColumn<QByteArray>("odbcinstIniBefore");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("odbcIni");
    QTest::addColumn<QByteArray>("odbcinstIni");
    QTest::addColumn<QList<Box>>("boxes");
    QTest::addColumn<bool>("loaded");
}

void prepare(const testsupport::Sandbox &box, testsupport::ScriptedDialogs &dialogs)
{
    QFETCH(QByteArray, odbcIniBefore);
    QFETCH(QByteArray, odbcinstIniBefore);
    QFETCH(QStringList, files);
    QFETCH(QList<Box>, boxes);
    QVERIFY(box.isValid());
    writeIfGiven(box, u"odbc/odbc.ini"_s, odbcIniBefore);
    writeIfGiven(box, u"odbc/odbcinst.ini"_s, odbcinstIniBefore);
    // Created empty: these rows give only the names of files that must exist.
    for (const QString &file : files)
        QVERIFY(box.writeFile(file, QByteArray()));
    // Queues one answer per expected box, 1 being the first button, Ok or Yes. A row with two
    // boxes gets two answers.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        dialogs.answerBox(1);
}

void verify(const testsupport::Sandbox &box, const testsupport::ScriptedDialogs &dialogs, bool returned)
{
    QFETCH(QByteArray, odbcIni);
    QFETCH(QByteArray, odbcinstIni);
    QFETCH(QList<Box>, boxes);
    QFETCH(bool, loaded);
    QList<Box> expectedBoxes;
    for (const Box &b : boxes)
        expectedBoxes.append({rooted(box, b.title), rooted(box, b.text), b.icon, b.buttons});
    // Compared first: a wrong message ends verify before the files are looked at.
    QCOMPARE(dialogs.boxes(), expectedBoxes);
    // A failed check inside compareFile returns from that helper only, so the second file and the
    // result are still compared.
    compareFile(box, u"odbc/odbc.ini"_s, odbcIni);
    compareFile(box, u"odbc/odbcinst.ini"_s, odbcinstIni);
    QCOMPARE(returned, loaded);
}

} // namespace registrationcase
