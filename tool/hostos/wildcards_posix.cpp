// Wildcards on POSIX: the shell has expanded them.
#include "tool/hostos/wildcards.h"

namespace veltrane {

bool ShellExpandsWildcards() {
    return true;
}

}  // namespace veltrane
