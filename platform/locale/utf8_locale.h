#pragma once

namespace platform {

// Gives this process a UTF-8 character type when the environment's is not
// (LANG unset or "C", as under cron, env -i and many Ansible set-ups): the
// same language in UTF-8 where that locale is installed ("zh_CN.GB18030"
// becomes "zh_CN.UTF-8"), "C.UTF-8" otherwise. It sets LC_ALL when that is
// what rules the character type, LC_CTYPE otherwise, so the other categories
// stay the user's and child processes inherit the choice; when one of those
// is not installed, which would leave every category "C", LC_ALL as well.
// Call it first in
// main: setenv is safe only while no other thread runs, and Qt would warn and
// switch to "C.UTF-8" on its own.
void chooseUtf8Locale();

} // namespace platform
