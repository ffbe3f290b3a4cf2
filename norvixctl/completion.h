#pragma once

#include <QStringList>

namespace norvixctl {

// What the shell may put in place of the last of words (the words typed
// after the program's name, the last one being completed): a first line
// "words", "files" or "folders", then the words that begin with it, one a
// line: next command words, options, or data-source and profile names. Names
// are read as the caller may read them, without asking for a password: a
// store only root may read offers no profile names to a user.
int complete(const QStringList &words);

} // namespace norvixctl
