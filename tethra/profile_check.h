#pragma once

#include "health/health_check.h"

namespace platform {
class Settings;
} // namespace platform

namespace tethra {

struct Profile;

// A profile (or the form) as 测试 connects it, for the layered check.
platform::health::Entry profileCheck(const platform::Settings &settings, const QString &name, const Profile &profile);

} // namespace tethra
