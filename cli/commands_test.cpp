// `veltrane test`: checks an installer and expands every entry, writing nothing.
#include "cli/commands.h"

#include <cstdio>

#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/entry_walk.h"
#include "cli/installer_view.h"

namespace veltrane::cli {

const char* const TestUsage =
    "Usage: veltrane test [-q] INSTALLER\n"
    "\n"
    "Checks the structure of an installer and expands every entry as the\n"
    "installer would, writing nothing. A nonzero PE checksum must match the whole\n"
    "file. Exits with 2 on any fault, naming the entry or the check that failed.\n"
    "\n"
    "Options:\n"
    "  -q, --quiet    print nothing but errors\n"
    "  -v, --verbose  say why a file is not a Veltrane installer\n"
    "  -h, --help     show this help\n";

int RunTest(const std::vector<std::string>& args) {
    auto scanned =
        ScanArguments(args, {{"quiet", 'q', false}, {"verbose", 'v', false}, {"help", 'h', false}});
    if (!scanned) {
        PrintError(scanned.error);
        return ExitUsage;
    }
    bool quiet = false, verbose = false;
    std::vector<std::string> paths;
    for (const Argument& a : *scanned) {
        if (!a.isOption)
            paths.push_back(a.value);
        else if (a.name == "help") {
            std::fputs(TestUsage, stdout);
            return ExitOk;
        } else if (a.name == "quiet")
            quiet = true;
        else if (a.name == "verbose")
            verbose = true;
    }
    int exitCode = ExitOk;
    auto view = OpenSoleInstaller(paths, "test", &exitCode, {verbose, false});
    if (!view)
        return exitCode;

    int faults = 0;
    if (std::string checksum = ChecksumProblem(*view); !checksum.empty()) {
        PrintError(view->path + ": " + checksum);
        ++faults;
    }
    std::string problem = CatalogueProblem(*view);
    if (!problem.empty()) {
        PrintError(view->path + ": " + problem);
        ++faults;
    }
    Progress progress(quiet);
    faults += WalkEntries(*view, progress, "testing", "", "",
                          [](const CatalogueEntry&, const ExpandInto& expand) {
                              return expand([](const uint8_t*, int32_t) { return true; });
                          });
    if (faults != 0)
        return ExitDamaged;
    if (!quiet)
        std::printf("%s: OK, %zu entries, %s bytes installed\n", Printable(view->path).c_str(),
                    view->catalogue.entries.size(),
                    Thousands(view->catalogue.summary.totalInstalledSize).c_str());
    return ExitOk;
}

}  // namespace veltrane::cli
