#pragma once

namespace platform {
struct SessionProperties;
} // namespace platform

namespace tethra {

struct Profile;

// Sets the session up for the form's server type: the database interface and
// whichever of database, login, password, server, automatic commit and
// connection parameters the type uses. What a type does not use keeps the
// value an earlier attempt left. Field values are quoted so that each reaches
// the driver exactly as typed.
void applySessionRule(platform::SessionProperties &session, const Profile &form);

} // namespace tethra
