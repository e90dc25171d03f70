// `veltrane list`: shows an installer's display name and entries.
#include <cstdio>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/cli/installer_json.h"
#include "tool/cli/installer_view.h"
#include "tool/cli/slideshow_view.h"
#include "tool/package/target_names.h"
#include "tool/package/windows1252.h"

namespace veltrane {

const char* const ListUsage =
    "Usage: veltrane list [-q] [-v] [--json] INSTALLER...\n"
    "\n"
    "Shows the display name, the first file number and every entry of an\n"
    "installer: its index, role, the name the installer gives it (for this\n"
    "installer's file name), whether it is stored or compressed, its stored and\n"
    "installed sizes and their ratio, and whether the PE checksum is present and\n"
    "matches; for a slide show (made by 'pack --slideshow') also its settings.\n"
    "Reads the catalogue and a slide show's settings only; 'veltrane test' also\n"
    "expands every entry.\n"
    "Exits with 2 when the catalogue is damaged or the checksum does not match.\n"
    "With several installers, one listing follows the other and the exit status\n"
    "is the gravest.\n"
    "\n"
    "Options:\n"
    "      --json     print the same as JSON (docs/json-schema.md): every entry is\n"
    "                 then expanded for its SHA-256, which also finds damage\n"
    "                 in entry data, as 'veltrane test' does\n"
    "  -q, --quiet    print nothing but warnings and errors (the listing is left\n"
    "                 out: the exit status says whether the catalogue is intact)\n"
    "  -v, --verbose  say why a file is not a Veltrane installer\n"
    "  -h, --help     show this help\n";

namespace {

std::string Ratio(const PayloadEntry& record) {
    uint32_t installed = InstalledSize(&record);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%",
                  installed == 0 ? 0.0 : 100.0 * record.storedLength / installed);
    return text;
}

void PrintText(const InstallerView& view) {
    const InstallerCatalogue& c = view.catalogue;
    std::printf("Installer:         %s\n", Printable(view.path).c_str());
    std::printf("Display name:      %s\n", Printable(Windows1252ToUtf8(c.DisplayName())).c_str());
    std::printf("First file number: %u\n", static_cast<unsigned>(c.header.firstFileNumber));
    std::printf("Entries:           %s\n", Thousands(c.entries.size()).c_str());
    std::printf("PE checksum:       %s\n", ChecksumText(view.checksum).c_str());
    if (c.status == CatalogueOk)
        std::printf("Installed size:    %s bytes\n",
                    Thousands(c.summary.totalInstalledSize).c_str());
    if (auto show = SlideShowOf(view))
        std::printf("Slide show:        %s\n", Printable(SlideShowSummary(*show)).c_str());
    // The name goes last, so that a long one shifts no column.
    std::printf("\n%5s  %-13s  %-10s  %13s  %13s  %6s  %s\n", "Index", "Role", "Method", "Stored",
                "Installed", "Ratio", "Name");
    for (const CatalogueEntry& e : c.entries) {
        std::printf("%5u  %-13s  %-10s  %13s  %13s  %6s  %s\n", e.index,
                    RoleName(RoleOfEntry(e.index)),
                    IsCompressed(&e.record) ? "compressed" : "stored",
                    Thousands(e.record.storedLength).c_str(),
                    Thousands(InstalledSize(&e.record)).c_str(), Ratio(e.record).c_str(),
                    Printable(EntryPath(view, e)).c_str());
        if (e.fault != CatalogueOk)
            std::printf("       damaged: %s\n", CatalogueStatusText(e.fault));
        else if (e.overlaps != NoEntry)
            std::printf("       damaged: data area overlaps that of entry %u\n", e.overlaps);
    }
}

// Lists one installer, after a blank line when *listed (one was listed
// before); sets *listed when it prints the listing.
int ListOne(const std::string& path, bool quiet, bool verbose, bool* listed) {
    int exitCode = ExitOk;
    auto view = OpenGivenInstaller(path, verbose, &exitCode);
    if (!view)
        return exitCode;
    if (!quiet) {
        if (*listed)
            std::printf("\n");
        PrintText(*view);
        FlushStandardOutput();
        *listed = true;
    }
    // The listing read the records; a cut while it did counts too.
    return PrintReadingProblems(*view) == 0 ? ExitOk : ExitDamaged;
}

}  // namespace

int RunList(const std::vector<std::string>& args, const ToolContext&) {
    bool json = false, quiet = false, verbose = false;
    std::vector<std::string> paths;
    std::optional<int> ended = ScanReadingCommand(
        args,
        {{"json", 0, false}, {"quiet", 'q', false}, {"verbose", 'v', false}, {"help", 'h', false}},
        "list", ListUsage, &paths, [&](const Argument& a) -> std::optional<int> {
            if (a.name == "json")
                json = true;
            else if (a.name == "quiet")
                quiet = true;
            else if (a.name == "verbose")
                verbose = true;
            return std::nullopt;
        });
    if (ended)
        return *ended;
    if (!CheckInstallerPaths(paths, "list"))
        return ExitUsage;
    if (json)
        BeginJsonDocument("list");
    int exit = ExitOk;
    bool listed = false;
    for (const std::string& path : paths)
        exit = GraverExit(exit, json ? PrintInstallerJson(path)
                                     : ListOne(path, quiet, verbose, &listed));
    if (json)
        EndJsonDocument();
    return exit;
}

}  // namespace veltrane
