#include "platform/locale/utf8_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The variable the C library takes the character type from: the first of
// these that is set and not empty.
const char *ctypeVariable()
{
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char *value = std::getenv(name); value && *value)
            return name;
    return nullptr;
}

// language[_territory][.codeset][@modifier] of letters, digits and "-+":
// the environment may be a caller's, and a name with "/" would be a path.
bool wellFormed(const std::string &name)
{
    if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name.front())))
        return false;
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("_.@-+", c))
            return false;
    return true;
}

bool isUtf8(const std::string &name)
{
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.c_str(), locale_t(nullptr));
    if (!locale)
        return false;
    const bool utf8 = std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    ::freelocale(locale);
    return utf8;
}

} // namespace

void chooseUtf8Locale()
{
    const char *variable = ctypeVariable();
    const std::string name = variable ? std::getenv(variable) : "";
    if (wellFormed(name) && isUtf8(name))
        return;
    std::string chosen = "C.UTF-8";
    if (wellFormed(name)) {
        const std::string language = name.substr(0, name.find_first_of(".@"));
        const std::size_t at = name.find('@');
        const std::string sameLanguage = language + ".UTF-8" + (at == std::string::npos ? "" : name.substr(at));
        if (language != "C" && language != "POSIX" && isUtf8(sameLanguage))
            chosen = sameLanguage;
    }
    ::setenv(variable && std::strcmp(variable, "LC_ALL") == 0 ? "LC_ALL" : "LC_CTYPE", chosen.c_str(), 1);
}

} // namespace platform
