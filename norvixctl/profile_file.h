#pragma once

#include "tethra/profile_store.h"

#include <QList>
#include <QString>

#include <optional>

// The file of profiles an administrator writes: INI text in UTF-8, one
// section per profile with ServerType=, User=, Password=, Server= and
// Database=, in clear. Names and values are trimmed; "#" and ";" begin a
// comment line.
namespace norvixctl {

struct NamedProfile
{
    QString name;
    tethra::Profile profile;
};

// The profiles in file order, or nothing with the reason in problem.
std::optional<QList<NamedProfile>> parseProfiles(const QByteArray &text, QString *problem);

QByteArray formatProfiles(const QList<NamedProfile> &profiles);

} // namespace norvixctl
