/*
 * Decodes bytes as UTF-8 and, only if that reports an error, decodes the same bytes again as
 * GB18030.
 */
#include "platform/registry/text.h"

#include <QStringDecoder>

namespace platform {

QString decodeUtf8OrGb18030(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    // Without a GB18030 decoder the faulty UTF-8 result is still returned.
    return gb18030.isValid() ? QString(gb18030.decode(bytes)) : text;
}

} // namespace platform
