#pragma once

#include <QString>

namespace platform {

class Dialogs;
class Registry;
class RegistryBatch;

// Tells the user when name cannot be a data-source name; false then.
bool acceptDataSourceName(Dialogs &dialogs, const QString &name);

// Commits batch; when it fails, a stop box "提示" shows failureText followed
// by the reason, and the result is false. Success shows nothing: what to say
// then is the caller's.
bool commitReported(Registry &registry, Dialogs &dialogs, const RegistryBatch &batch, const QString &failureText);

} // namespace platform
