// Wildcards on Windows: cmd.exe passes them on, the program expands them.
#include "tool/hostos/wildcards.h"

namespace veltrane {

bool ShellExpandsWildcards() {
    return false;
}

}  // namespace veltrane
