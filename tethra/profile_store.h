#pragma once

#include "platform/registry/status.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {
class Registry;
class RegistryBatch;
} // namespace platform

// The manager's connection profiles: one key per profile below the root key,
// five string values each, user and password encoded.
namespace tethra {

// "HKEY_LOCAL_MACHINE\SOFTWARE\Corvane\TETHRA\", with the trailing backslash.
QString profilesKey();

// The form's five fields, in clear.
struct Profile
{
    QString serverType;
    QString user;
    QString password;
    QString server;
    QString database;
    friend bool operator==(const Profile &, const Profile &) = default;
};

// The profile names in store order; nothing when the root key cannot be read.
std::optional<QStringList> listProfiles(platform::Registry &registry);

// The profile as stored, decoded; what is missing or unreadable is empty.
Profile readProfile(platform::Registry &registry, const QString &name);

// Why name cannot name a profile, in words for the user; empty when it can.
QString profileNameProblem(const QString &name);

// Why the profile cannot be stored under name faithfully, in words for the
// user; empty when it can.
QString profileProblem(const QString &name, const Profile &profile);

// The five values in their order, user and password encoded.
platform::RegistryBatch profileWrites(const QString &name, const Profile &profile);

// What removing the profile writes: its key with everything below it.
platform::RegistryBatch profileRemoval(const QString &name);

// Removes the profile with everything below it. An empty name would be the
// root key and so every profile: that is refused.
platform::Status deleteProfile(platform::Registry &registry, const QString &name);

} // namespace tethra
