// Entry point of `veltrane`, the authoring tool for Veltrane installers:
// dispatches to the commands and handles the global options.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/hostos/console.h"
#include "tool/hostos/process.h"

namespace veltrane {
namespace {

struct Command {
    const char* name;
    const char* summary;  // its line in the general help
    const char* const& usage;
    int (*run)(const std::vector<std::string>& args, const ToolContext& context);
};

// The commands, in the order the general help lists them.
const std::array<Command, 4> Commands = {{
    {"pack", "write an installer from a stub, a saver and its data files", PackUsage, RunPack},
    {"list", "show the display name and the entries of an installer", ListUsage, RunList},
    {"test", "check an installer and expand every entry, writing nothing", TestUsage, RunTest},
    {"extract", "write an installer's files under a folder", ExtractUsage, RunExtract},
}};

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands)
        if (name == command.name)
            return &command;
    return nullptr;
}

std::string MainUsage() {
    std::string text =
        "Usage: veltrane COMMAND [OPTIONS] [ARGUMENTS]\n"
        "       veltrane help [COMMAND]\n"
        "\n"
        "Builds and inspects Veltrane screen saver installers.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : Commands) {
        char line[128];
        std::snprintf(line, sizeof line, "  %-9s %s\n", command.name, command.summary);
        text += line;
    }
    text +=
        "\n"
        "Options:\n"
        "  -h, --help     show this help, or a command's help after its name\n"
        "  -V, --version  show the version and the licence\n"
        "\n"
        "Exit status: 0 success, 1 usage error, 2 damaged or unsupported input or an\n"
        "I/O error, 3 not a Veltrane installer (or a stub without a payload), 4 extract\n"
        "refused to replace an existing file.\n";
    return text;
}

const char* const VersionText =
    "veltrane " VELTRANE_VERSION "\n"
    "Copyright (c) 2026 the Veltrane developers\n"
    "Licence: zlib. This software is provided 'as-is', without any express or\n"
    "implied warranty; anyone may use, change and redistribute it, under the\n"
    "conditions in the LICENSE file that comes with it.\n";

std::filesystem::path ToolFolder(const char* argv0) {
    return ExecutablePath(argv0).parent_path();
}

// Runs the command line: its exit code.
int Run(const std::vector<std::string>& args, const char* argv0) {
    if (args.empty()) {
        std::fputs(MainUsage().c_str(), stderr);
        return ExitUsage;
    }
    const std::string& name = args.front();
    if (name == "help" && args.size() > 1) {
        const Command* command = FindCommand(args[1]);
        if (!command) {
            PrintError("unknown command \"" + args[1] + "\"; try veltrane --help");
            return ExitUsage;
        }
        std::fputs(command->usage, stdout);
        return ExitOk;
    }
    if (name == "-h" || name == "--help" || name == "help") {
        std::fputs(MainUsage().c_str(), stdout);
        return ExitOk;
    }
    if (name == "-V" || name == "--version") {
        std::fputs(VersionText, stdout);
        return ExitOk;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        PrintError("unknown command \"" + name + "\"; try veltrane --help");
        return ExitUsage;
    }
    std::vector<std::string> rest(args.begin() + 1, args.end());
    return command->run(rest, ToolContext{ToolFolder(argv0)});
}

// What was printed must have arrived: output or messages that could not be
// written (a full disk, a closed pipe) are an I/O error, not a success.
int CheckStandardStreams(int exitCode) {
    if (std::optional<std::string> problem = StandardOutputProblem()) {
        PrintError("standard output: cannot write: " + *problem);
        exitCode = GraverExit(exitCode, ExitDamaged);
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        exitCode = GraverExit(exitCode, ExitDamaged);
    return exitCode;
}

}  // namespace
}  // namespace veltrane

int main(int argc, char** argv) {
    using namespace veltrane;
    PrepareConsole();
    const int exitCode = Run(Arguments(argc, argv), argc > 0 ? argv[0] : "veltrane");
    return CheckStandardStreams(exitCode);
}
