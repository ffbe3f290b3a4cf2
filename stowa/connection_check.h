#pragma once

#include "health/health_check.h"

namespace platform {
class Settings;
} // namespace platform

namespace stowa {

// A data source as 测试 connects it, for the layered check; whose it is is the
// caller's to say.
platform::health::Entry dataSourceCheck(const platform::Settings &settings, const QString &name, const QString &dbType);

} // namespace stowa
