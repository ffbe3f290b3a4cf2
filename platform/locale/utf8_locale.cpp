#include "platform/locale/utf8_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

// The variable the C library takes a category from: the first of these
// that is set and not empty.
const char *rulingVariable(const char *category)
{
    for (const char *name : {"LC_ALL", category, "LANG"})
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

// Whether setlocale(LC_ALL, "") takes the environment as it is now: it
// fails as a whole, leaving "C" in every category, when one category's
// locale is not installed. Only well-formed names are handed to the library.
bool environmentLoads()
{
    static const char *const categories[] = {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE",
                                             "LC_MONETARY", "LC_MESSAGES", "LC_PAPER", "LC_NAME",
                                             "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
    for (const char *category : categories)
        if (const char *variable = rulingVariable(category); variable && !wellFormed(std::getenv(variable)))
            return false;
    const locale_t locale = ::newlocale(LC_ALL_MASK, "", locale_t(nullptr));
    if (!locale)
        return false;
    ::freelocale(locale);
    return true;
}

} // namespace

void chooseUtf8Locale()
{
    const char *variable = rulingVariable("LC_CTYPE");
    std::string chosen = variable ? std::getenv(variable) : "";
    if (!wellFormed(chosen) || !isUtf8(chosen)) {
        const std::string name = chosen;
        chosen = "C.UTF-8";
        if (wellFormed(name)) {
            const std::string language = name.substr(0, name.find_first_of(".@"));
            const std::size_t at = name.find('@');
            const std::string sameLanguage = language + ".UTF-8" + (at == std::string::npos ? "" : name.substr(at));
            if (language != "C" && language != "POSIX" && isUtf8(sameLanguage))
                chosen = sameLanguage;
        }
        ::setenv(variable && std::strcmp(variable, "LC_ALL") == 0 ? "LC_ALL" : "LC_CTYPE", chosen.c_str(), 1);
    }
    // The other categories then follow the character type.
    if (!environmentLoads())
        ::setenv("LC_ALL", chosen.c_str(), 1);
}

} // namespace platform
