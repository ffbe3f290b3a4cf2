#include "platform/locale/root_environment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

extern char **environ;

namespace platform {
namespace {

bool taken(const std::string &name)
{
    static const char *const names[] = {
        // The tools' own locations and modes.
        "ODBCSYSINI", "ODBCINI", "ODBCINSTINI", "ODBCSEARCH", "NORVIX_REGISTRY", "TMPDIR", "XDG_CONFIG_HOME",
        "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "HOME",
        // What pkexec passes and who it authorized.
        "PATH", "SHELL", "USER", "LOGNAME", "LANG", "TERM", "COLORTERM", "PKEXEC_UID",
        // The desktop session the windows open on.
        "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
        "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
        // Which of the programs' own messages are written.
        "QT_LOGGING_RULES",
        // A sanitized test build's options for its child processes.
        "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};
    for (const char *n : names)
        if (name == n)
            return true;
    // The locale's categories; the chooser takes only well-formed names.
    return name.rfind("LC_", 0) == 0;
}

} // namespace

void keepOnlyRootsEnvironment()
{
    if (::geteuid() != 0)
        return;
    std::vector<std::string> dropped;
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        const std::string name = equals ? std::string(*entry, size_t(equals - *entry)) : std::string(*entry);
        if (!taken(name))
            dropped.push_back(name);
    }
    for (const std::string &name : dropped)
        ::unsetenv(name.c_str());
}

} // namespace platform
