#pragma once

#include <QString>

#include <memory>

namespace platform {
class Session;
}

// The loader's globals; they live for the whole run.
namespace stowa {

// The program folder, set once at start.
extern QString gs_dir;

// Type code of the data source about to be connected; it decides the account
// the connection uses.
extern QString gs_dbtype;

// The program's one database session: made empty by the application object at
// start and freed when it ends.
extern std::unique_ptr<platform::Session> sqlca;

} // namespace stowa
