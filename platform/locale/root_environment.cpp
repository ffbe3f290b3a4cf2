#include "platform/locale/root_environment.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

extern char **environ;

namespace platform {
namespace {

// A platform of Qt's that shows the windows on the caller's display, or
// nowhere (tests): not one that serves them to anyone who connects ("vnc").
bool shownToTheCaller(const std::string &platforms)
{
    std::size_t start = 0;
    for (std::size_t end; start <= platforms.size(); start = end + 1) {
        end = platforms.find(';', start);
        if (end == std::string::npos)
            end = platforms.size();
        const std::string platform = platforms.substr(start, end - start);
        if (platform != "xcb" && platform != "wayland" && platform != "wayland-egl" && platform != "offscreen")
            return false;
    }
    return true;
}

bool taken(const std::string &name, const char *value)
{
    if (name == "QT_QPA_PLATFORM")
        return shownToTheCaller(value);
    static const char *const names[] = {
        // The tools' own locations and modes.
        "ODBCSYSINI", "ODBCINI", "ODBCINSTINI", "ODBCSEARCH", "NORVIX_REGISTRY", "TMPDIR", "XDG_CONFIG_HOME",
        "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "HOME",
        // What pkexec passes and who it authorized.
        "PATH", "SHELL", "USER", "LOGNAME", "LANG", "TERM", "COLORTERM", "PKEXEC_UID",
        // The desktop session the windows open on.
        "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
        "DBUS_SESSION_BUS_ADDRESS",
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
        if (!taken(name, equals ? equals + 1 : ""))
            dropped.push_back(name);
    }
    for (const std::string &name : dropped)
        ::unsetenv(name.c_str());
}

} // namespace platform
