/*
 * Checks that the wait cursor shows while a busy guard lives and that the cursor found before
 * comes back afterwards. The rows run the guard directly or through QtDialogs, with and without an
 * earlier override.
 */
#include "platform/gui/busy_cursor.h"
#include "platform/gui/qt_dialogs.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include <optional>

namespace {

std::optional<Qt::CursorShape> overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
}

} // namespace

class TestBusyCursor : public QObject
{
    Q_OBJECT

private slots:
    void guard_data();
    void guard();
};

void TestBusyCursor::guard_data()
{
    QTest::addColumn<bool>("earlierOverride"); // a cross cursor set before the guard
    QTest::addColumn<bool>("throughDialogs"); // the desktop dialogs' showBusy, not the guard itself

    QTest::newRow("no cursor set before") << false << false;
    QTest::newRow("another cursor set before") << true << false;
    QTest::newRow("dialogs, no cursor set before") << false << true;
    QTest::newRow("dialogs, another cursor set before") << true << true;
}

void TestBusyCursor::guard()
{
    QFETCH(bool, earlierOverride);
    QFETCH(bool, throughDialogs);

    if (earlierOverride)
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    const std::optional<Qt::CursorShape> before = earlierOverride ? std::optional(Qt::CrossCursor) : std::nullopt;
    QCOMPARE(overrideShape(), before);
    if (throughDialogs) {
        platform::QtDialogs dialogs;
        // Declared after dialogs and so destroyed before it, while the object it refers to still
        // exists.
        const platform::BusyWhile busy(dialogs);
        QCOMPARE(overrideShape(), std::optional(Qt::WaitCursor));
    } else {
        const platform::BusyCursor busy;
        QCOMPARE(overrideShape(), std::optional(Qt::WaitCursor));
    }
    // The guard ended with its block, which leaves the earlier cross on top of Qt's cursor stack,
    // or nothing.
    QCOMPARE(overrideShape(), before);
    // The stack belongs to the application, so a cross left here would fail the first check of the
    // next row.
    if (earlierOverride)
        QGuiApplication::restoreOverrideCursor();
    QCOMPARE(overrideShape(), std::optional<Qt::CursorShape>());
}

QTEST_MAIN(TestBusyCursor)
#include "tst_busy_cursor.moc"
