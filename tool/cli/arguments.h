// Command-line scanning shared by the commands: long options with "=value"
// or a separate value, short options with an attached or separate value and
// bundled as getopt takes them ("-qv", "-qoOUT"), "--" to end the options,
// everything else positional, all kept in order.
#pragma once

#include <string>
#include <vector>

#include "tool/support/result.h"

namespace veltrane {

struct OptionSpec {
    const char* longName;  // without "--"
    char shortName;        // 0 for none
    bool takesValue;
};

struct Argument {
    bool isOption = false;
    std::string name;   // an option's long name; empty for a positional
    std::string value;  // the option's value, or the positional itself
};

// Scans `args` (without the program and command names). Positionals with
// wildcards are expanded where the shell did not (tool/hostos/wildcards.h).
// Fails with a usage message on an unknown option, a missing value, a value
// given to a flag, or a wildcard that matches no file.
Result<std::vector<Argument>> ScanArguments(const std::vector<std::string>& args,
                                            const std::vector<OptionSpec>& specs);

}  // namespace veltrane
