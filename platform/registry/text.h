#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// Text of files made on Windows as well as here: UTF-8 when the bytes are
// UTF-8, else GB18030 (what Chinese Windows writes).
QString decodeUtf8OrGb18030(QByteArrayView bytes);

} // namespace platform
