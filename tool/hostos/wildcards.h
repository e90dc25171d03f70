// Wildcards in the operands of a command line. A POSIX shell expands them
// before the program starts; cmd.exe passes `*.exe` on as typed, and each
// Windows program expands it itself. veltrane.exe does so as 7-Zip does:
//
//   *      any run of characters, none included, dots too
//   ?      exactly one character
//   *.*    a name with a dot in it (not every name, as in MS-DOS)
//
// Wildcards count only in the last part of a path (`pics\*.jpg`, not
// `*\a.jpg`); letters A to Z match in either case; a pattern matches files,
// never folders; the names come sorted. An operand without '*' or '?' is
// left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/support/result.h"

namespace veltrane {

// Whether the shells of this system expand wildcards before a program sees
// its arguments: true on POSIX, false on Windows.
bool ShellExpandsWildcards();

// Whether `name` matches `pattern` (UTF-8 both), by the rules above.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The files `operand` (UTF-8, '/' or '\' between folders) names: itself
// when it holds no wildcard, else the files its last part matches, each
// with the folder part as written. Fails with a message naming the operand
// when no file matches, a wildcard stands in a folder part, or the folder
// cannot be read.
Result<std::vector<std::string>> ExpandWildcards(std::string_view operand);

// The operands as the program takes them: as given where the shell expanded
// them (ShellExpandsWildcards), else each through ExpandWildcards.
Result<std::vector<std::string>> ExpandOperands(const std::vector<std::string>& operands);

}  // namespace veltrane
