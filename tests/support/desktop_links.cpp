/*
 * Checks what a window's footer links ask the desktop to open. footerLinkProblems finds each link
 * by name and clicks it through addressesOpenedByClick, which puts a catcher in place of the
 * desktop's URL handlers while the click lasts. The addresses it expects must stay equal to those
 * in aboutSettings.
 */
#include "tests/support/desktop_links.h"

#include <QDesktopServices>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace testsupport {

const QByteArray aboutSettings = "[about]\n"
                                 "brand=示例软件\n"
                                 "rightsNotice=版权所有 (C) 示例软件公司\n"
                                 "supportEmail=help@example.org\n"
                                 "webAddress=http://www.example.org\n";

namespace {

class AddressCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // Must stay a slot: setUrlHandler finds it by its name through the meta-object.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

QList<QUrl> addressesOpenedByClick(QWidget *link, Qt::MouseButton button)
{
    AddressCatcher catcher;
    // An address with any other scheme is not caught and goes to the desktop.
    const QStringList schemes{u"mailto"_s, u"http"_s, u"https"_s};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    QTest::mouseClick(link, button, {}, QPoint(5, 5));
    // The catcher ends with this function, so no handler may go on pointing to it.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    return catcher.opened;
}

QStringList footerLinkProblems(QWidget *window)
{
    QStringList problems;
    const std::pair<QString, QUrl> links[] = {{u"shl_1"_s, QUrl(u"mailto:help@example.org"_s)},
                                              {u"shl_2"_s, QUrl(u"http://www.example.org"_s)}};
    for (const auto &[name, address] : links) {
        auto *link = window->findChild<QWidget *>(name);
        if (!link) {
            problems << name + u": missing"_s;
            continue;
        }
        if (link->cursor().shape() != Qt::PointingHandCursor)
            problems << name + u": no pointing hand"_s;
        if (!addressesOpenedByClick(link, Qt::RightButton).isEmpty())
            problems << name + u": a right click opened something"_s;
        // Compares the whole list, so opening the right address twice is a problem too.
        if (addressesOpenedByClick(link, Qt::LeftButton) != QList<QUrl>{address})
            problems << name + u": a left click did not open "_s + address.toString();
    }
    return problems;
}

} // namespace testsupport

#include "desktop_links.moc"
