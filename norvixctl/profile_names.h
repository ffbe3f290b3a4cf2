#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace norvixctl {

struct Context;

// The stored profile names by their case-folded form: profile names ignore
// case, as registry key names do.
QHash<QString, QString> storedNames(const QStringList &names);

// The stored spelling of name, or nothing when there is no such profile.
std::optional<QString> storedName(const QHash<QString, QString> &names, const QString &name);

// The stored profile names. As in the window, no profile key means no
// profiles; but a store that cannot be read (nor through the helper) is no
// empty list: that is said, and nothing is given.
std::optional<QStringList> profileNames(Context &context);

// The stored spelling of the profile that the command's NAME names; nothing,
// and that said, when the store cannot be read or holds no such profile.
std::optional<QString> namedProfile(Context &context);

} // namespace norvixctl
