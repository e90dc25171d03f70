// `veltrane pack`: writes an installer.
#include <cstdio>
#include <optional>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/hostos/file_names.h"
#include "tool/package/installer_writer.h"
#include "tool/package/pack_checks.h"
#include "tool/package/project_file.h"
#include "tool/package/target_names.h"

namespace veltrane {

const char* const PackUsage =
    "Usage: veltrane pack -o OUT.exe [--stub STUB] --name NAME [--first-number N]\n"
    "                     [OPTIONS] SAVER.scr [DATA.dat [[--ext EXT] FILE ...]]\n"
    "       veltrane pack --project PROJECT [OPTIONS] [FILES ...]\n"
    "       veltrane pack --slideshow -o OUT.exe --name NAME [OPTIONS]\n"
    "                     [SLIDE-SHOW OPTIONS] [--caption TEXT] PICTURE ...\n"
    "\n"
    "Writes an installer: the stub followed by the display name, the catalogue and\n"
    "the data of every file. The first file is the screen saver, the second the data\n"
    "file, every later one a numbered file whose extension (at most 4 characters,\n"
    "dot included) comes from its name or from --ext just before it.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT        the installer to write (replaced atomically)\n"
    "      --stub STUB         the stub (default: veltrane-stub.exe beside veltrane,\n"
    "                          or in ../share/veltrane/ from it when installed)\n"
    "      --name NAME         display name, at most 32 bytes in Windows-1252\n"
    "      --first-number N    number of the first numbered file, 0-65535 (default 0)\n"
    "      --ext EXT           extension of the next numbered file, e.g. .BMP\n"
    "      --level N           compression level, 1 fastest ... 9 smallest (default 6)\n"
    "      --stored            store every entry uncompressed\n"
    "      --compressed        compress every entry, even when it grows\n"
    "  -j, --jobs N            compress N entries at once (default: one per core);\n"
    "                          the installer's bytes are the same for any N\n"
    "  -p, --project FILE      take settings and files from a project file; options\n"
    "                          on the command line override its settings; files go\n"
    "                          either in the project or on the command line\n"
    "  -n, --dry-run           check and show what would be installed where, writing\n"
    "                          nothing (with -q: check only, the exit status says)\n"
    "      --force             pack even what surely fails on Windows (a saver that\n"
    "                          is no Windows program, installed names Windows cannot\n"
    "                          create or paths past 259 characters)\n"
    "  -q, --quiet             print nothing but warnings and errors\n"
    "  -h, --help              show this help\n"
    "\n"
    "Slide show (--slideshow): the slide-show saver that comes with veltrane shows\n"
    "the pictures (BMP, JPEG, PNG, GIF), each a numbered file with the extension of\n"
    "its kind; its settings become the data file. Every picture is decoded first: one\n"
    "the saver would not show (cut off, undecodable, too large) is refused unless\n"
    "--force, and one over 16384 pixels a side or 16777216 pixels in all is scaled\n"
    "down to fit, with a warning.\n"
    "      --seconds N         seconds per picture, 1-3600 (default 6)\n"
    "      --order ORDER       packed (as given) or shuffled (default packed)\n"
    "      --fit FIT           fit, fill or centre, never distorted (default fit)\n"
    "      --background #RRGGBB  colour around the pictures (default #000000)\n"
    "      --transition T      fade or cut (default fade)\n"
    "      --caption TEXT      caption of the picture that follows\n"
    "      --shrink WxH        scale pictures larger than a screen of W x H pixels\n"
    "                          down to it (as --fit places them), upright, as JPEG\n"
    "                          (PNG where transparent); a smaller file stays as it is\n"
    "      --quality N         JPEG quality of scaled pictures, 1-100 (default 90)\n"
    "      --saver SCR         the slide-show saver (default: veltrane-slideshow.scr\n"
    "                          beside veltrane or in ../share/veltrane)\n"
    "\n"
    "Project file: UTF-8 text (a byte-order mark is allowed), one \"key = value\"\n"
    "per line; '#' starts a comment line (comments take a line of their own: a\n"
    "value with \" #\" in it is refused unless quoted). A value in double quotes is\n"
    "taken as written between them, blanks included. Keys: name, output, stub,\n"
    "first-number, compression (auto|stored|compressed), level, saver, data, file\n"
    "(repeatable, in order) and extension (for the file before). Relative paths\n"
    "count from the project file's folder.\n";

namespace {

int Usage(const std::string& message) {
    return PrintUsageError("pack", message);
}

// A file of the command line, with the --ext that came before it.
struct FileArg {
    std::string path;
    std::optional<std::string> extension;
};

// The command line as given, before the project file and the checks.
struct PackOptions {
    std::optional<std::string> name, firstNumber, level, output, stub, project, jobs;
    bool stored = false, compressed = false, quiet = false, force = false, dryRun = false;
    bool help = false;
    std::vector<FileArg> files;
};

// Fails with a usage error.
Result<PackOptions> ReadPackOptions(const std::vector<std::string>& args) {
    const std::vector<OptionSpec> specs = {
        {"output", 'o', true},     {"stub", 0, true},        {"name", 0, true},
        {"first-number", 0, true}, {"ext", 0, true},         {"level", 0, true},
        {"stored", 0, false},      {"compressed", 0, false}, {"project", 'p', true},
        {"quiet", 'q', false},     {"help", 'h', false},     {"jobs", 'j', true},
        {"force", 0, false},       {"dry-run", 'n', false}};
    auto scanned = ScanArguments(args, specs);
    if (!scanned)
        return Fail(scanned.error);

    PackOptions o;
    std::optional<std::string> pendingExt;
    for (const Argument& a : *scanned) {
        if (!a.isOption) {
            o.files.push_back({a.value, pendingExt});
            pendingExt.reset();
            continue;
        }
        if (a.name == "help") {
            o.help = true;
            return Result<PackOptions>::Ok(std::move(o));
        }
        if (a.name == "stored")
            o.stored = true;
        else if (a.name == "compressed")
            o.compressed = true;
        else if (a.name == "quiet")
            o.quiet = true;
        else if (a.name == "force")
            o.force = true;
        else if (a.name == "dry-run")
            o.dryRun = true;
        else if (a.name == "ext") {
            if (pendingExt)
                return Fail("--ext given twice for one file");
            if (o.files.size() < 2)
                return Fail("--ext applies to numbered files, the third file on");
            pendingExt = a.value;
        } else {
            std::optional<std::string>* slot = a.name == "name"           ? &o.name
                                               : a.name == "first-number" ? &o.firstNumber
                                               : a.name == "level"        ? &o.level
                                               : a.name == "output"       ? &o.output
                                               : a.name == "stub"         ? &o.stub
                                               : a.name == "jobs"         ? &o.jobs
                                                                          : &o.project;
            if (*slot)
                return Fail("option --" + a.name + " given twice");
            *slot = a.value;
        }
    }
    if (pendingExt)
        return Fail("--ext must come before the file it applies to");
    if (o.stored && o.compressed)
        return Fail("--stored and --compressed exclude each other");
    return Result<PackOptions>::Ok(std::move(o));
}

// The stub that ships with the tool. Fails with a usage error that names
// where it looked.
Result<std::filesystem::path> DefaultStub(const ToolContext& context) {
    const char* const name = "veltrane-stub.exe";
    if (auto stub = context.FindShippedFile(name))
        return Result<std::filesystem::path>::Ok(*stub);
    const auto places = context.ShippedFilePlaces(name);
    return Fail("no stub found (looked for " + Utf8Path(places[0]) + " and " +
                Utf8Path(places[1]) + "); give one with --stub STUB");
}

// Why MakePackRequest failed: a usage error, unless a file it reads could
// not be read.
enum class RequestFault { Usage, Unreadable };

// The request from the command line over the project file's settings. Fails
// with a usage error, or RequestFault::Unreadable.
Result<PackRequest> MakePackRequest(const PackOptions& o, const ToolContext& context,
                                    const InputLabels& labels) {
    ProjectFile settings;
    if (o.project) {
        auto read = ReadProjectFile(PathFromUtf8(*o.project));
        if (!read && read.KindAs<ProjectFileFault>() == ProjectFileFault::Unreadable)
            return Fail(RequestFault::Unreadable, read.error);
        if (!read)
            return Fail(read.error);  // pack --help describes the project file
        settings = std::move(*read);
    }

    PackRequest request;
    if (o.output)
        request.output = PathFromUtf8(*o.output);
    else if (settings.output)
        request.output = *settings.output;
    else
        return Fail("no output given (-o OUT.exe)");
    if (auto problem = OutputPathProblem(request.output))
        return Fail(*problem);
    if (o.stub) {
        request.stub = PathFromUtf8(*o.stub);
    } else if (settings.stub) {
        request.stub = *settings.stub;
    } else {
        auto stub = DefaultStub(context);
        if (!stub)
            return Fail(stub.error);
        request.stub = *stub;
    }

    std::optional<std::string> displayName = o.name ? o.name : settings.name;
    if (!displayName)
        return Fail("no display name given (--name NAME)");
    auto encodedName = EncodeDisplayName(*displayName);
    if (!encodedName)
        return Fail(encodedName.error);
    request.displayName = *encodedName;

    if (o.firstNumber) {
        auto n = ParseNumber(*o.firstNumber, 0, 65535);
        if (!n)
            return Fail("--first-number must be a number from 0 to 65535");
        request.firstFileNumber = static_cast<uint16_t>(*n);
    } else if (settings.firstNumber) {
        request.firstFileNumber = *settings.firstNumber;
    }
    if (o.level) {
        auto n = ParseNumber(*o.level, 1, 9);
        if (!n)
            return Fail("--level must be a number from 1 to 9");
        request.level = static_cast<int>(*n);
    } else if (settings.level) {
        request.level = *settings.level;
    }
    if (o.jobs) {
        auto n = ParseNumber(*o.jobs, 1, 1024);
        if (!n)
            return Fail("--jobs must be a number from 1 to 1024");
        request.jobs = static_cast<unsigned>(*n);
    }
    std::string mode = o.stored       ? "stored"
                       : o.compressed ? "compressed"
                                      : settings.compression.value_or("auto");
    request.compression = mode == "stored"       ? Compression::Stored
                          : mode == "compressed" ? Compression::Compressed
                                                 : Compression::Auto;

    std::vector<FileArg> files = o.files;
    const bool projectHasFiles = settings.saver.has_value();
    if (!files.empty() && projectHasFiles)
        return Fail(*o.project + " lists the files to pack already, and the command line gives " +
                    std::to_string(files.size()) +
                    " more; give the files in one place (the project, or the command line "
                    "with a project that has no saver, data or file lines)");
    if (files.empty()) {
        if (settings.saver)
            files.push_back({Utf8Path(*settings.saver), std::nullopt});
        if (settings.data)
            files.push_back({Utf8Path(*settings.data), std::nullopt});
        for (const auto& f : settings.files)
            files.push_back({Utf8Path(f.path), f.extension});
    }
    if (files.empty())
        return Fail("no saver file given");
    for (size_t i = 0; i < files.size(); ++i) {
        PackInput input;
        input.path = PathFromUtf8(files[i].path);
        if (auto label = labels.find(files[i].path); label != labels.end())
            input.label = label->second;
        if (i >= 2) {
            bool given = files[i].extension.has_value();
            std::string text = given ? *files[i].extension : ExtensionOfFileName(input.path);
            auto extension = EncodeExtension(text);
            if (!extension)
                return Fail(files[i].path + ": " + extension.error +
                            (given ? "" : "; give one with --ext"));
            input.extension = *extension;
        }
        request.inputs.push_back(std::move(input));
    }
    return Result<PackRequest>::Ok(std::move(request));
}

// What would surely or probably go wrong on Windows, before a byte is
// written: prints every finding; false when one refuses the request.
bool AcceptedForWindows(const PackRequest& request, bool force) {
    int refusals = 0, fatal = 0;
    for (const PackFinding& finding : CheckPackRequest(request)) {
        if (finding.fatal) {
            PrintError(finding.message);
            ++fatal;
        } else if (finding.error && !force) {
            PrintError(finding.message);
            ++refusals;
        } else {
            PrintWarning(finding.message);
        }
    }
    if (refusals != 0 && fatal == 0)
        std::fputs("Nothing was written; --force packs all the same.\n", stderr);
    return refusals == 0 && fatal == 0;
}

// What the installer would install where, as the authoring core plans it.
void PrintDryRun(const PackRequest& request) {
    const InstallPlan plan = PlanInstallation(AuthoringRequestOf(request));
    std::printf("%s would install:\n", Printable(Utf8Path(request.output)).c_str());
    for (uint32_t i = 0; i < request.inputs.size(); ++i) {
        const std::string& target = plan.targets[i].path;
        std::printf("  %-13s %s -> %s\n", RoleName(RoleOfEntry(i)),
                    Printable(InputName(request.inputs[i])).c_str(),
                    target.empty() ? "(a path Windows cannot hold)" : Printable(target).c_str());
    }
}

// Writes the installer with a progress bar, then a summary unless quiet.
int WriteInstallerFile(PackRequest& request, bool quiet) {
    Progress progress(quiet);
    request.progress = [&](std::string_view what, uint64_t done, uint64_t total) {
        progress.Update(what, done, total);
    };
    auto packed = PackInstaller(request);
    progress.Clear();
    if (!packed) {
        PrintError(packed.error);
        return ExitDamaged;
    }
    if (!quiet) {
        uint64_t installed = 0;
        size_t compressedCount = 0;
        for (const PackedEntry& e : packed->entries) {
            installed += e.expandedLength;
            compressedCount += e.compressed ? 1 : 0;
        }
        const size_t count = packed->entries.size();
        std::printf("%s: %s %s (%s compressed), %s bytes installed, installer %s bytes\n",
                    Printable(Utf8Path(request.output)).c_str(), Thousands(count).c_str(),
                    count == 1 ? "entry" : "entries", Thousands(compressedCount).c_str(),
                    Thousands(installed).c_str(), Thousands(packed->installerSize).c_str());
    }
    return ExitOk;
}

}  // namespace

int RunPack(const std::vector<std::string>& args, const ToolContext& context,
            const InputLabels& labels) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--slideshow")
            return RunPackSlideShow(args, context);
    }
    auto options = ReadPackOptions(args);
    if (!options)
        return Usage(options.error);
    if (options->help) {
        std::fputs(PackUsage, stdout);
        return ExitOk;
    }
    auto request = MakePackRequest(*options, context, labels);
    if (!request && request.KindAs<RequestFault>() == RequestFault::Unreadable) {
        PrintError(request.error);
        return ExitDamaged;
    }
    if (!request)
        return Usage(request.error);
    if (!AcceptedForWindows(*request, options->force))
        return ExitDamaged;
    if (options->dryRun) {
        // What packing checks before it writes: the stub, every input, the
        // sizes; a dry run fails where packing would.
        if (auto plan = PlanPack(*request); !plan) {
            PrintError(plan.error);
            return ExitDamaged;
        }
        if (!options->quiet)
            PrintDryRun(*request);
        return ExitOk;
    }
    return WriteInstallerFile(*request, options->quiet);
}

}  // namespace veltrane
