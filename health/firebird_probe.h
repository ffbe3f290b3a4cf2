#pragma once

// The child's side of the Firebird layer: attaches to the database that stdin
// describes (a JSON object, password included) through Firebird's own
// client, embedded with a lock folder of its own for a local file, and runs
// the probe. Writes one JSON object ("ok", "detail") to stdout; returns 0.
namespace platform::health {

int firebirdProbe();

} // namespace platform::health
