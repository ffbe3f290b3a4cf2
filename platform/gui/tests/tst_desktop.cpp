/*
 * Checks how an address becomes a URL and what is then opened, without starting a mail program or
 * browser. For each row init routes the three schemes to a Receiver that records the URLs,
 * openAddress compares that record with the expected one, and cleanup removes the routes.
 */
#include "platform/gui/desktop.h"

#include <QDesktopServices>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the mail program and the browser.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Qt calls this by its name, given as a string in init, so it must stay a slot that takes a
    // QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

const QStringList schemes{u"mailto"_s, u"http"_s, u"https"_s};

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openAddress_data();
    void openAddress();

private:
    Receiver m_receiver;
};

void TestDesktop::init()
{
    m_receiver.opened.clear();
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &m_receiver, "open");
}

void TestDesktop::cleanup()
{
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestDesktop::openAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected"); // empty: nothing opened

    QTest::newRow("bare e-mail address") << u"support@corvane.com.cn"_s << u"mailto:support@corvane.com.cn"_s;
    QTest::newRow("mailto address") << u"mailto:support@corvane.com.cn"_s << u"mailto:support@corvane.com.cn"_s;
    QTest::newRow("web address") << u"http://www.corvane.com.cn"_s << u"http://www.corvane.com.cn"_s;
    QTest::newRow("bare host name") << u"www.corvane.com.cn"_s << u"http://www.corvane.com.cn"_s;
    // The outer blanks go, the inner one becomes %20.
    QTest::newRow("blanks around") << u"  https://example.com/a b "_s << u"https://example.com/a%20b"_s;
    // An '@' does not make a mail address of text that already has a scheme.
    QTest::newRow("user in a web address") << u"http://user@example.com/"_s << u"http://user@example.com/"_s;
    QTest::newRow("blank") << u"   "_s << QString();
}

void TestDesktop::openAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    // FullyEncoded keeps the %20, which the default form would turn back into a blank.
    QCOMPARE(platform::addressUrl(address).toString(QUrl::FullyEncoded), expected);
    QCOMPARE(platform::openAddress(address), !expected.isEmpty());
    const QList<QUrl> opened = expected.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(expected)};
    QCOMPARE(m_receiver.opened, opened);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
