#pragma once

namespace platform {

// Shows Qt's own texts (the buttons of message boxes, the file dialog) in
// Chinese, like everything else the tools show. Call once the application
// object exists; false when the system has no such translation.
bool useChineseQtTexts();

} // namespace platform
