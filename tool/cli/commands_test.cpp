// `veltrane test`: checks installers and expands their entries, writing nothing.
#include "tool/cli/commands.h"

#include <cstdio>

#include "tool/cli/arguments.h"
#include "tool/cli/console.h"
#include "tool/cli/entry_selection.h"
#include "tool/cli/entry_walk.h"
#include "tool/cli/installer_json.h"
#include "tool/cli/installer_view.h"

namespace veltrane {

const char* const TestUsage =
    "Usage: veltrane test [-q] [--json] [-e ENTRY]... [--exclude ENTRY]...\n"
    "                     INSTALLER...\n"
    "\n"
    "Checks the structure of each installer and expands every entry (or the\n"
    "selected ones) as the installer would, writing nothing. A nonzero PE checksum\n"
    "must match the whole file. Exits with 2 on any fault, naming the entry or the\n"
    "check that failed; with several installers the exit status is the gravest.\n"
    "\n"
    "Options:\n"
    "  -e, --entry ENTRY  test only these entries (repeatable): an index (3), a\n"
    "                 range (2-5, 2-), or a pattern over the installed name\n"
    "                 ('*.BMP', 'Sea.World/FILE00*'; letters of either case)\n"
    "      --exclude ENTRY  leave out these entries (repeatable; the same forms)\n"
    "                 from those chosen; one that matches nothing is an error,\n"
    "                 as for -e (status 1)\n"
    "      --json     print the result as JSON (docs/json-schema.md), with each\n"
    "                 tested entry's SHA-256\n"
    "  -q, --quiet    print nothing but warnings and errors\n"
    "  -v, --verbose  say why a file is not a Veltrane installer\n"
    "  -h, --help     show this help\n";

namespace {

int TestOne(const std::string& path, bool quiet, bool verbose, bool json,
            EntrySelection& selection) {
    int exit = ExitOk;
    FileKind kind = FileKind::Installer;
    std::string reason;
    auto view = OpenGivenInstaller(path, verbose || json, &exit, &kind, &reason);
    if (!view) {
        if (json)
            PrintUnopenedJson(path, JsonKind(kind), reason);
        return exit;
    }
    bool allMatched = true;
    SelectedEntries chosen = SelectEntries(*view, selection, &allMatched);
    if (!allMatched)
        exit = ExitUsage;
    if (json) {
        Progress progress(quiet);
        return WalkAsJson(*view, chosen, progress, "testing") != 0 ? ExitDamaged : exit;
    }

    int faults = PrintReadingProblems(*view);
    Progress progress(quiet);
    if (chosen.count != 0)
        faults += WalkEntries(
            *view, progress, "testing", "", "",
            [](const CatalogueEntry&, const ExpandInto& expand) {
                return expand([](const uint8_t*, int32_t) { return true; });
            },
            selection.SelectsAll() ? NoEntry : chosen.last,
            selection.SelectsAll() ? nullptr : &chosen.selected);
    if (faults != 0)
        return ExitDamaged;
    // Nothing chosen and every selector matched: --exclude left out all.
    if (!quiet && (chosen.count != 0 || allMatched)) {
        if (selection.SelectsAll())
            std::printf("%s: OK, %s entries, %s bytes installed\n", Printable(view->path).c_str(),
                        Thousands(view->catalogue.entries.size()).c_str(),
                        Thousands(view->catalogue.summary.totalInstalledSize).c_str());
        else
            std::printf("%s: OK, %s of %s entries, %s bytes\n", Printable(view->path).c_str(),
                        Thousands(chosen.count).c_str(),
                        Thousands(view->catalogue.entries.size()).c_str(),
                        Thousands(chosen.installedSize).c_str());
    }
    return exit;
}

}  // namespace

int RunTest(const std::vector<std::string>& args, const ToolContext&) {
    bool quiet = false, verbose = false, json = false;
    std::vector<std::string> paths, selectors, excluded;
    std::optional<int> ended = ScanReadingCommand(
        args,
        {{"entry", 'e', true},
         {"exclude", 0, true},
         {"json", 0, false},
         {"quiet", 'q', false},
         {"verbose", 'v', false},
         {"help", 'h', false}},
        "test", TestUsage, &paths, [&](const Argument& a) -> std::optional<int> {
            if (a.name == "quiet")
                quiet = true;
            else if (a.name == "verbose")
                verbose = true;
            else if (a.name == "json")
                json = true;
            else if (a.name == "entry")
                selectors.push_back(a.value);
            else if (a.name == "exclude")
                excluded.push_back(a.value);
            return std::nullopt;
        });
    if (ended)
        return *ended;
    auto selection = EntrySelection::Parse(selectors, excluded);
    if (!selection)
        return PrintUsageError("test", selection.error);
    if (!CheckInstallerPaths(paths, "test"))
        return ExitUsage;
    if (json)
        BeginJsonDocument("test");
    const int exit = ForEachInstaller(paths, [&](const std::string& path) {
        return TestOne(path, quiet, verbose, json, *selection);
    });
    if (json)
        EndJsonDocument();
    return exit;
}

}  // namespace veltrane
