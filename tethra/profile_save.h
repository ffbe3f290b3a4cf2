#pragma once

#include <QString>

namespace platform {
class Dialogs;
class Registry;
} // namespace platform

namespace tethra {

struct Profile;

// "保存": stores the profile under name and, for the types that need one,
// creates its data source with the drivers in folder. Tells the user what
// cannot be stored or what failed; false when the profile was not stored.
bool saveProfile(platform::Registry &registry, platform::Dialogs &dialogs, const QString &folder,
                 const QString &name, const Profile &profile);

} // namespace tethra
