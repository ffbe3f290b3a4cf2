#pragma once

#include <QByteArray>
#include <QString>

namespace norvixctl {

// Replaces path with bytes, readable by its owner only (mode 0600) from the
// first byte on: the bytes are written to a new file of that mode beside it,
// which then takes its place. Gives the reason when it fails, else empty.
QString writePrivateFile(const QString &path, const QByteArray &bytes);

// Whether path holds exactly bytes with mode 0600.
bool holdsPrivately(const QString &path, const QByteArray &bytes);

} // namespace norvixctl
