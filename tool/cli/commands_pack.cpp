// `veltrane pack`: writes an installer.
#include <cstdio>
#include <optional>
#include <set>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/cli/installer_json.h"
#include "tool/cli/pack_options.h"
#include "tool/hostos/file_names.h"
#include "tool/package/installer_writer.h"
#include "tool/package/number_range.h"
#include "tool/package/pack_checks.h"
#include "tool/package/project_file.h"
#include "tool/package/target_names.h"
#include "core/slideshow/picture_limits.h"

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
    "      --level N           compression 1-9: 1 fastest, 9 smallest (default 6)\n"
    "      --stored            store every entry uncompressed\n"
    "      --compressed        compress every entry, even when it grows\n"
    "  -j, --jobs N            compress N entries at once (default: one per core);\n"
    "                          the installer's bytes are the same for any N\n"
    "  -p, --project FILE      take settings and files from a project file; options\n"
    "                          on the command line override its settings; files go\n"
    "                          either in the project or on the command line\n"
    "  -n, --dry-run           check and show what would be installed where, writing\n"
    "                          nothing (with -q: check only, the exit status says)\n"
    "      --json              print the installer written as 'list --json' does,\n"
    "                          with its size (docs/json-schema.md); with --dry-run\n"
    "                          the plan: each file, its size and where it installs\n"
    "      --force             pack even what surely fails on Windows (a saver that\n"
    "                          is no Windows program, installed names Windows cannot\n"
    "                          create or paths past 259 characters)\n"
    "  -W, --warnings-as-errors  fail on any warning, as on an error, before\n"
    "                          anything is written (exit status 2); the warnings\n"
    "                          are printed all the same\n"
    "  -q, --quiet             print nothing but warnings and errors\n"
    "  -v, --verbose           also show where each file installs\n"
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
    "      --transition T      fade, cut, slide or wipe (default fade)\n"
    "      --motion M          none or pan-zoom: each picture moves and zooms slowly\n"
    "                          while it shows (default none)\n"
    "      --caption TEXT      caption of the picture that follows\n"
    "      --shrink WxH        scale pictures larger than a screen of W x H pixels\n"
    "                          down to it (as --fit places them), upright, as JPEG\n"
    "                          (PNG where transparent); a smaller file stays as it is\n"
    "      --quality N         JPEG quality of scaled pictures, 1-100 (default 90)\n"
    "      --saver SCR         the slide-show saver (default: veltrane-slideshow.scr\n"
    "                          beside veltrane or in ../share/veltrane)\n"
    "\n"
    "Project file: UTF-8 text (a byte-order mark is allowed) or UTF-16 with its\n"
    "mark, one \"key = value\" per line (LF or CR LF); '#' starts a comment line\n"
    "(comments take a line of their own: a value with \" #\" in it is refused\n"
    "unless quoted). A value in double quotes is taken as written between them,\n"
    "blanks included. Keys: name, output, stub, first-number, compression\n"
    "(auto|stored|compressed), level, saver, data, file (repeatable, in order),\n"
    "extension (for the file before), picture (repeatable, for a slide\n"
    "show) and caption (for the picture before). A slide show's settings take the\n"
    "names of their options (seconds = 5); pictures or settings make the project a\n"
    "slide show. Paths take '/' or '\\' between folders and count from the\n"
    "project file's folder.\n";

const std::vector<PackOptionSpec> PackOptionTable = {
    {{"output", 'o', true}, PackMode::Any},
    {{"stub", 0, true}, PackMode::Any},
    {{"name", 0, true}, PackMode::Any},
    {{"first-number", 0, true}, PackMode::Any},
    {{"level", 0, true}, PackMode::Any},
    {{"stored", 0, false}, PackMode::Any},
    {{"compressed", 0, false}, PackMode::Any},
    {{"jobs", 'j', true}, PackMode::Any},
    {{"dry-run", 'n', false}, PackMode::Any},
    {{"json", 0, false}, PackMode::Any},
    {{"force", 0, false}, PackMode::Any},
    {{"warnings-as-errors", 'W', false}, PackMode::Any},
    {{"quiet", 'q', false}, PackMode::Any},
    {{"verbose", 'v', false}, PackMode::Any},
    {{"help", 'h', false}, PackMode::Any},
    {{"project", 'p', true}, PackMode::Any},
    {{"ext", 0, true}, PackMode::Files},
    {{"slideshow", 0, false}, PackMode::SlideShow},
    {{"saver", 0, true}, PackMode::SlideShow},
    {{"seconds", 0, true}, PackMode::SlideShow},
    {{"order", 0, true}, PackMode::SlideShow},
    {{"fit", 0, true}, PackMode::SlideShow},
    {{"background", 0, true}, PackMode::SlideShow},
    {{"transition", 0, true}, PackMode::SlideShow},
    {{"motion", 0, true}, PackMode::SlideShow},
    {{"caption", 0, true}, PackMode::SlideShow},
    {{"shrink", 0, true}, PackMode::SlideShow},
    {{"quality", 0, true}, PackMode::SlideShow},
};

namespace {

int Usage(const std::string& message) {
    return PrintUsageError("pack", message);
}

// Stores a number option's value; fails naming its range.
Status ReadNumber(const Argument& a, NumberRange range, std::optional<uint32_t>* slot) {
    *slot = ParseNumber(a.value, range);
    if (!*slot)
        return Fail("--" + a.name + " must be " + RangeText(range));
    return Status::Ok();
}

constexpr NumberRange QualityRange{PictureQualityMin, PictureQualityMax};
constexpr NumberRange PictureSideRange{1, PictureSideMax};

// "WIDTHxHEIGHT", each side in PictureSideRange.
std::optional<ScreenSize> ParseScreenSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    auto width = ParseNumber(text.substr(0, x), PictureSideRange);
    auto height = ParseNumber(text.substr(x + 1), PictureSideRange);
    if (!width || !height)
        return std::nullopt;
    return ScreenSize{static_cast<int>(*width), static_cast<int>(*height)};
}

// Stores a slide-show setting; fails naming what it takes.
Status ReadSlideShowValue(const Argument& a, PackOptions* o) {
    if (SlideShowChoices::IsKey(a.name)) {
        if (Status set = o->show.Set(a.name, a.value); !set)
            return Fail("--" + a.name + " " + set.error);
        return Status::Ok();
    }
    bool good = true;
    const char* expected = "";
    if (a.name == "shrink") {
        o->pictures.screen = ParseScreenSize(a.value);
        good = o->pictures.screen.has_value();
        expected = "a screen size WIDTHxHEIGHT such as 2560x1440";
    } else if (a.name == "quality") {
        auto n = ParseNumber(a.value, QualityRange);
        good = n.has_value();
        if (good)
            o->pictures.quality = static_cast<int>(*n);
    }
    if (good)
        return Status::Ok();
    const std::string range = a.name == "quality" ? RangeText(QualityRange) : expected;
    return Fail("--" + a.name + " must be " + range + ", not \"" + a.value + "\"");
}

bool TakesValue(const std::string& name) {
    for (const PackOptionSpec& option : PackOptionTable)
        if (name == option.spec.longName)
            return option.spec.takesValue;
    return false;
}

// Options of one mode used in the other.
Status CheckModes(const std::vector<Argument>& scanned, bool slideShow) {
    for (const Argument& a : scanned) {
        if (!a.isOption)
            continue;
        for (const PackOptionSpec& option : PackOptionTable) {
            if (a.name != option.spec.longName)
                continue;
            if (option.mode == PackMode::SlideShow && !slideShow)
                return Fail("option --" + a.name + " needs --slideshow");
            if (option.mode == PackMode::Files && slideShow)
                return Fail("option --" + a.name + " does not go with --slideshow");
        }
    }
    return Status::Ok();
}

}  // namespace

Result<PackOptions> ReadPackOptions(const std::vector<std::string>& args) {
    std::vector<OptionSpec> specs;
    for (const PackOptionSpec& option : PackOptionTable)
        specs.push_back(option.spec);
    auto scanned = ScanArguments(args, specs);
    if (!scanned)
        return Fail(scanned.error);

    PackOptions o;
    for (const Argument& a : *scanned) {
        if (a.isOption && a.name == "help") {
            o.help = true;
            return Result<PackOptions>::Ok(std::move(o));
        }
        o.slideShow = o.slideShow || (a.isOption && a.name == "slideshow");
    }
    if (Status modes = CheckModes(*scanned, o.slideShow); !modes)
        return Fail(modes.error);

    // --ext and --caption belong to the file after them.
    std::optional<std::string> pendingExt, pendingCaption;
    std::set<std::string> seen;
    for (const Argument& a : *scanned) {
        if (!a.isOption) {
            o.files.push_back({a.value, pendingExt, pendingCaption});
            pendingExt.reset();
            pendingCaption.reset();
            continue;
        }
        // A value is given once, but for the file after it; a flag may repeat.
        const bool perFile = a.name == "ext" || a.name == "caption";
        if (!perFile && TakesValue(a.name) && !seen.insert(a.name).second)
            return Fail("option --" + a.name + " given twice");
        Status read;
        if (a.name == "stored")
            o.stored = true;
        else if (a.name == "compressed")
            o.compressed = true;
        else if (a.name == "quiet")
            o.quiet = true;
        else if (a.name == "verbose")
            o.verbose = true;
        else if (a.name == "force")
            o.force = true;
        else if (a.name == "dry-run")
            o.dryRun = true;
        else if (a.name == "warnings-as-errors")
            o.warningsAsErrors = true;
        else if (a.name == "json")
            o.json = true;
        else if (a.name == "ext") {
            if (pendingExt)
                return Fail("--ext given twice for one file");
            if (o.files.size() < 2)
                return Fail("--ext applies to numbered files, the third file on");
            pendingExt = a.value;
        } else if (a.name == "caption") {
            if (pendingCaption)
                return Fail("--caption given twice for one picture");
            pendingCaption = a.value;
        } else if (a.name == "first-number")
            read = ReadNumber(a, FirstNumberRange, &o.firstNumber);
        else if (a.name == "level")
            read = ReadNumber(a, LevelRange, &o.level);
        else if (a.name == "jobs")
            read = ReadNumber(a, JobsRange, &o.jobs);
        else if (a.name == "name")
            o.name = a.value;
        else if (a.name == "output")
            o.output = a.value;
        else if (a.name == "stub")
            o.stub = a.value;
        else if (a.name == "project")
            o.project = a.value;
        else if (a.name == "saver")
            o.saver = a.value;
        else if (a.name != "slideshow")
            read = ReadSlideShowValue(a, &o);
        if (!read)
            return Fail(read.error);
    }
    if (pendingExt)
        return Fail("--ext must come before the file it applies to");
    if (pendingCaption)
        return Fail("--caption must come before the picture it belongs to");
    if (o.stored && o.compressed)
        return Fail("--stored and --compressed exclude each other");
    if (o.slideShow && o.files.empty() && !o.project)
        return Fail("no pictures given");
    return Result<PackOptions>::Ok(std::move(o));
}

namespace {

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

// The project file of -p, or an empty one. Fails with a usage error, or
// RequestFault::Unreadable.
Result<ProjectFile> ReadProject(const PackOptions& o) {
    if (!o.project)
        return Result<ProjectFile>::Ok({});
    auto read = ReadProjectFile(PathFromUtf8(*o.project));
    if (!read && read.KindAs<ProjectFileFault>() == ProjectFileFault::Unreadable)
        return Fail(RequestFault::Unreadable, read.error);
    if (!read)
        return Fail(read.error);  // pack --help describes the project file
    return read;
}

// A slide-show project under the command line: its show settings where the
// command line gives none, its pictures (with their captions) and its
// saver where the command line names none. Fails with a usage error.
Status TakeSlideShowProject(const ProjectFile& project, PackOptions& o) {
    if (project.saver && !project.IsSlideShow())
        return Fail(*o.project + " packs a saver with its files, not a slide show; pack it "
                    "without --slideshow");
    SlideShowChoices show = project.show;
    for (const char* key : SlideShowChoices::Keys)
        if (auto given = o.show.Text(key))
            (void)show.Set(key, *given);
    o.show = show;
    if (!o.saver && project.saver)
        o.saver = Utf8Path(*project.saver);
    if (!o.files.empty() && !project.pictures.empty())
        return Fail(*o.project + " lists the pictures already, and the command line gives " +
                    std::to_string(o.files.size()) + " more; give them in one place");
    for (const ProjectFile::Picture& picture : project.pictures)
        o.files.push_back({Utf8Path(picture.path), std::nullopt, picture.caption});
    if (o.files.empty())
        return Fail("no pictures given");
    return Status::Ok();
}

// The request from the command line over the project file's settings. Fails
// with a usage error, or RequestFault::Unreadable.
// A slide show's files come from `show`.
Result<PackRequest> MakePackRequest(const PackOptions& o, const ProjectFile& settings,
                                    const ToolContext& context, const SlideShowFiles* show) {

    PackRequest request;
    if (o.output)
        request.output = PathFromUtf8(*o.output);
    else if (settings.output)
        request.output = *settings.output;
    else
        return Fail("no output given (-o OUT.exe)");
    if (o.output == "-")
        return Fail("-o -: pack writes the installer to a file, checks it and then moves it "
                    "into place, so not to standard output; name a file (./- for one named -)");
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

    if (o.firstNumber)
        request.firstFileNumber = static_cast<uint16_t>(*o.firstNumber);
    else if (settings.firstNumber)
        request.firstFileNumber = *settings.firstNumber;
    if (o.level)
        request.level = static_cast<int>(*o.level);
    else if (settings.level)
        request.level = *settings.level;
    if (o.jobs)
        request.jobs = *o.jobs;
    std::string mode = o.stored       ? "stored"
                       : o.compressed ? "compressed"
                                      : settings.compression.value_or("auto");
    request.compression = mode == "stored"       ? Compression::Stored
                          : mode == "compressed" ? Compression::Compressed
                                                 : Compression::Auto;

    std::vector<FileArg> files = show ? show->Files() : o.files;
    // A slide show's saver and pictures are among the show's files already.
    const bool projectHasFiles = settings.saver.has_value() && !show;
    if (!files.empty() && projectHasFiles)
        return Fail(*o.project + " lists the files to pack already, and the command line gives " +
                    std::to_string(files.size()) +
                    " more; give the files in one place (the project, or the command line "
                    "with a project that has no saver, data or file lines)");
    if (files.empty()) {
        if (settings.saver)
            files.push_back({Utf8Path(*settings.saver), std::nullopt, std::nullopt});
        if (settings.data)
            files.push_back({Utf8Path(*settings.data), std::nullopt, std::nullopt});
        for (const auto& f : settings.files)
            files.push_back({Utf8Path(f.path), f.extension, std::nullopt});
    }
    if (files.empty())
        return Fail("no saver file given");
    for (size_t i = 0; i < files.size(); ++i) {
        PackInput input;
        input.path = PathFromUtf8(files[i].path);
        if (show)
            show->Describe(files[i].path, input);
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

// What the installer installs where ("would install" for a dry run), as
// the authoring core plans it.
void PrintInstallPlan(const PackRequest& request, const char* installs) {
    const InstallPlan plan = PlanInstallation(AuthoringRequestOf(request));
    std::printf("%s %s:\n", Printable(Utf8Path(request.output)).c_str(), installs);
    for (uint32_t i = 0; i < request.inputs.size(); ++i) {
        const std::string& target = plan.targets[i].path;
        std::printf("  %-13s %s -> %s\n", RoleName(RoleOfEntry(i)),
                    Printable(InputName(request.inputs[i])).c_str(),
                    target.empty() ? "(a path Windows cannot hold)" : Printable(target).c_str());
    }
}

// The plan of a dry run as JSON: the installer that would be written and
// each file, its size and where it installs.
void PrintPlanJson(const PackRequest& request, const PackPlan& packPlan) {
    const InstallPlan plan = PlanInstallation(AuthoringRequestOf(request));
    const std::string output = Utf8Path(request.output);
    std::printf("{\n  \"schemaVersion\": %d,\n  \"command\": \"pack\",\n  \"plan\": {\n",
                JsonSchemaVersion);
    std::printf("    \"path\": %s,\n    \"fileName\": %s,\n    \"displayName\": %s,\n",
                JsonString(output).c_str(),
                JsonString(Utf8Path(request.output.filename())).c_str(),
                JsonString(plan.shownName).c_str());
    std::printf("    \"firstFileNumber\": %u,\n    \"installedSize\": %llu,\n    \"entries\": [",
                static_cast<unsigned>(request.firstFileNumber),
                static_cast<unsigned long long>(packPlan.totalInput));
    for (uint32_t i = 0; i < request.inputs.size(); ++i) {
        const std::string& target = plan.targets[i].path;
        std::printf("%s\n      {\"index\": %u, \"role\": \"%s\", \"source\": %s, "
                    "\"installedSize\": %u, \"installsAs\": %s}",
                    i == 0 ? "" : ",", i, RoleWord(i),
                    JsonString(InputName(request.inputs[i])).c_str(),
                    packPlan.inputs[i].Size(),
                    target.empty() ? "null" : JsonString(target).c_str());
    }
    std::printf("%s]\n  }\n}\n", request.inputs.empty() ? "" : "\n    ");
    FlushStandardOutput();
}

// Writes the installer with a progress bar, then a summary unless quiet,
// and with verbose where each file installs; with json, the installer read
// back as 'list --json' shows it instead.
int WriteInstallerFile(PackRequest& request, bool quiet, bool verbose, bool json) {
    Progress progress(quiet);
    request.progress = [&](std::string_view what, uint64_t done, uint64_t total) {
        progress.Update(what, done, total);
    };
    request.removedLeftover = [&](const std::string& path) {
        progress.Clear();
        PrintWarning("removed leftover temporary file " + path + " of an interrupted pack");
    };
    auto packed = PackInstaller(request);
    progress.Clear();
    if (!packed) {
        PrintError(packed.error);
        return ExitDamaged;
    }
    if (json) {
        BeginJsonDocument("pack");
        const int exitCode = PrintInstallerJson(Utf8Path(request.output), true);
        EndJsonDocument();
        return exitCode;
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
        if (verbose)
            PrintInstallPlan(request, "installs");
    }
    return ExitOk;
}

}  // namespace

int RunPack(const std::vector<std::string>& args, const ToolContext& context) {
    auto options = ReadPackOptions(args);
    if (!options)
        return Usage(options.error);
    if (options->help) {
        std::fputs(PackUsage, stdout);
        return ExitOk;
    }
    auto project = ReadProject(*options);
    if (!project) {
        if (project.KindAs<RequestFault>() != RequestFault::Unreadable)
            return Usage(project.error);
        PrintError(project.error);
        return ExitDamaged;
    }
    // A project with pictures or show settings is a slide show.
    options->slideShow = options->slideShow || project->IsSlideShow();
    SlideShowFiles show;
    if (options->slideShow) {
        if (Status taken = TakeSlideShowProject(*project, *options); !taken)
            return Usage(taken.error);
        if (Status prepared = show.Prepare(*options, context); !prepared) {
            PrintError(prepared.error);
            return ExitDamaged;
        }
    }
    auto request =
        MakePackRequest(*options, *project, context, options->slideShow ? &show : nullptr);
    if (!request && request.KindAs<RequestFault>() == RequestFault::Unreadable) {
        PrintError(request.error);
        return ExitDamaged;
    }
    if (!request)
        return Usage(request.error);
    if (!AcceptedForWindows(*request, options->force))
        return ExitDamaged;
    // Every warning is said by now: those of the pictures, the captions and
    // the checks above.
    if (const int warnings = WarningsPrinted(); options->warningsAsErrors && warnings != 0) {
        PrintError(std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") +
                   ", which --warnings-as-errors makes errors; nothing was written");
        return ExitDamaged;
    }
    if (options->dryRun) {
        // What packing checks before it writes: the stub, every input, the
        // sizes; a dry run fails where packing would.
        auto plan = PlanPack(*request);
        if (!plan) {
            PrintError(plan.error);
            return ExitDamaged;
        }
        if (options->json)
            PrintPlanJson(*request, *plan);
        else if (!options->quiet)
            PrintInstallPlan(*request, "would install");
        return ExitOk;
    }
    return WriteInstallerFile(*request, options->quiet, options->verbose, options->json);
}

}  // namespace veltrane
