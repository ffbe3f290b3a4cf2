#include "platform/gui/busy_cursor.h"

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

    QTest::newRow("no cursor set before") << false;
    QTest::newRow("another cursor set before") << true;
}

void TestBusyCursor::guard()
{
    QFETCH(bool, earlierOverride);

    if (earlierOverride)
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    const std::optional<Qt::CursorShape> before = earlierOverride ? std::optional(Qt::CrossCursor) : std::nullopt;
    QCOMPARE(overrideShape(), before);
    {
        const platform::BusyCursor busy;
        QCOMPARE(overrideShape(), std::optional(Qt::WaitCursor));
    }
    QCOMPARE(overrideShape(), before);
    if (earlierOverride)
        QGuiApplication::restoreOverrideCursor();
    QCOMPARE(overrideShape(), std::optional<Qt::CursorShape>());
}

QTEST_MAIN(TestBusyCursor)
#include "tst_busy_cursor.moc"
