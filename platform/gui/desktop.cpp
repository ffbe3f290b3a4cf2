#include "platform/gui/desktop.h"

#include <QDesktopServices>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform {

QUrl addressUrl(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return {};
    // name@host with nothing that makes it a URL of its own.
    static const QRegularExpression bareMail(u"^[^\\s@:/]+@[^\\s@:/]+$"_s);
    if (bareMail.match(address).hasMatch())
        return QUrl(u"mailto:"_s + address);
    return QUrl::fromUserInput(address);
}

bool openAddress(const QString &address)
{
    const QUrl url = addressUrl(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace platform
