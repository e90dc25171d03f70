// `veltrane pack --slideshow`: an installer from pictures alone. The
// slide-show saver that ships with the tool becomes the saver, the settings
// from the command line the data file, and the pictures the numbered files,
// each with the extension of its kind. The installer itself is written by
// the ordinary pack, which this turns the command line into.
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <optional>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/console.h"
#include "tool/cli/slideshow_pictures.h"
#include "tool/hostos/file_names.h"
#include "tool/hostos/folder.h"
#include "tool/package/mapped_file.h"
#include "tool/package/pack_checks.h"
#include "tool/package/project_file.h"
#include "core/slideshow/picture_kind.h"
#include "core/slideshow/picture_limits.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

const char* const kSaverFileName = "veltrane-slideshow.scr";

int Usage(const std::string& message) {
    return PrintUsageError("pack", message);
}

// The slide-show saver that ships with the tool; where none is found, the
// first place it was looked for, for the message.
fs::path FindSaver(const ToolContext& context) {
    return context.FindShippedFile(kSaverFileName)
        .value_or(context.ShippedFilePlaces(kSaverFileName)[0]);
}

// The slide show's settings in a temporary file, removed when this goes
// (or an interrupt ends the run).
class SettingsFile {
  public:
    // Fails with the cause.
    Status Write(const std::string& text) {
        std::error_code error;
        fs::path dir = fs::temp_directory_path(error);
        if (error)
            return Fail(error.message());
        auto folder = Folder::Open(dir, false);
        if (!folder)
            return Fail(Utf8Path(dir) + ": " + folder.error);
        folder_ = std::move(*folder);
        auto temp = folder_.CreateTemporary("veltrane-slideshow");
        if (!temp)
            return Fail(Utf8Path(dir) + ": " + temp.error);
        temp_.emplace(std::move(*temp));
        if (Status s = temp_->Content().WriteAt(0, text.data(), text.size()); !s)
            return s;
        return temp_->Content().Close();
    }

    fs::path Path() const { return temp_->Path(); }

  private:
    Folder folder_;
    std::optional<TemporaryFile> temp_;  // after the folder it lies in
};

// A picture of the command line, with the caption given before it.
struct Picture {
    std::string path;
    std::optional<std::string> caption;
};

// The slide show's command line: its settings and pictures, and pack's own
// options to pass on.
struct SlideShowOptions {
    SlideShowSettings settings;
    std::optional<std::string> saver;
    std::vector<Picture> pictures;
    std::vector<std::string> passOn;
    uint32_t firstNumber = 0;
    PictureOptions pictureOptions;
    unsigned jobs = 0;
    bool force = false;
    bool quiet = false;
    bool help = false;
};

// "WIDTHxHEIGHT", each side 1 to PictureSideMax.
std::optional<ScreenSize> ParseScreenSize(const std::string& text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return std::nullopt;
    auto width = ParseNumber(text.substr(0, x), 1, PictureSideMax);
    auto height = ParseNumber(text.substr(x + 1), 1, PictureSideMax);
    if (!width || !height)
        return std::nullopt;
    return ScreenSize{static_cast<int>(*width), static_cast<int>(*height)};
}

// Says so when the settings file cannot keep a caption as given.
void WarnOfChangedCaption(const Picture& picture) {
    if (auto changed = CheckCaption(*picture.caption, 0))
        PrintWarning(DiagnosticText(*changed, {picture.path}, {}));
}

// Fails with a usage error.
Result<SlideShowOptions> ReadSlideShowOptions(const std::vector<std::string>& args) {
    // Pack's own options pass through; --project and --ext do not apply.
    const std::vector<OptionSpec> specs = {
        {"output", 'o', true},    {"stub", 0, true},       {"name", 0, true},
        {"first-number", 0, true}, {"level", 0, true},     {"stored", 0, false},
        {"compressed", 0, false}, {"quiet", 'q', false},   {"help", 'h', false},
        {"slideshow", 0, false},  {"saver", 0, true},      {"seconds", 0, true},
        {"order", 0, true},       {"fit", 0, true},        {"background", 0, true},
        {"transition", 0, true},  {"caption", 0, true},    {"jobs", 'j', true},
        {"force", 0, false},      {"dry-run", 'n', false},  {"shrink", 0, true},
        {"quality", 0, true}};
    auto scanned = ScanArguments(args, specs);
    if (!scanned)
        return Fail(scanned.error);

    SlideShowOptions o;
    SlideShowSettings& settings = o.settings;
    std::optional<std::string> pendingCaption;
    uint32_t& firstNumber = o.firstNumber;
    bool seen[6] = {};
    bool seenQuality = false;
    for (const Argument& a : *scanned) {
        if (!a.isOption) {
            o.pictures.push_back({a.value, pendingCaption});
            pendingCaption.reset();
            continue;
        }
        if (a.name == "help") {
            o.help = true;
            return Result<SlideShowOptions>::Ok(std::move(o));
        }
        if (a.name == "slideshow")
            continue;
        if (a.name == "shrink" || a.name == "quality") {
            PictureOptions& pictures = o.pictureOptions;
            if (a.name == "shrink" ? pictures.screen.has_value() : seenQuality)
                return Fail("option --" + a.name + " given twice");
            if (a.name == "shrink") {
                pictures.screen = ParseScreenSize(a.value);
                if (!pictures.screen)
                    return Fail("--shrink must be a screen size WIDTHxHEIGHT such as 2560x1440, "
                                "not \"" + a.value + "\"");
            } else {
                auto n = ParseNumber(a.value, PictureQualityMin, PictureQualityMax);
                if (!n)
                    return Fail("--quality must be a number from 1 to 100");
                pictures.quality = static_cast<int>(*n);
                seenQuality = true;
            }
            continue;
        }
        if (a.name == "caption") {
            if (pendingCaption)
                return Fail("--caption given twice for one picture");
            pendingCaption = a.value;
            continue;
        }
        const char* names[] = {"saver", "seconds", "order", "fit", "background", "transition"};
        int slot = -1;
        for (int i = 0; i < 6; ++i)
            if (a.name == names[i])
                slot = i;
        if (slot < 0) {
            if (a.name == "force")
                o.force = true;
            if (a.name == "quiet")
                o.quiet = true;
            if (a.name == "jobs")
                o.jobs = static_cast<unsigned>(ParseNumber(a.value, 1, 1024).value_or(0));
            if (a.name == "first-number") {
                auto n = ParseNumber(a.value, 0, 65535);
                if (!n)
                    return Fail("--first-number must be a number from 0 to 65535");
                firstNumber = *n;
            }
            bool takesValue = false;
            for (const OptionSpec& spec : specs)
                if (a.name == spec.longName)
                    takesValue = spec.takesValue;
            o.passOn.push_back("--" + a.name + (takesValue ? "=" + a.value : ""));
            continue;
        }
        if (seen[slot])
            return Fail("option --" + a.name + " given twice");
        seen[slot] = true;
        bool good = true;
        if (a.name == "saver") {
            o.saver = a.value;
        } else if (a.name == "seconds") {
            auto n = ParseNumber(a.value, SlideSecondsMin, SlideSecondsMax);
            good = n.has_value();
            if (good)
                settings.seconds = static_cast<int>(*n);
        } else if (a.name == "order") {
            good = ParseSlideOrder(a.value, &settings.order);
        } else if (a.name == "fit") {
            good = ParseSlideFit(a.value, &settings.fit);
        } else if (a.name == "background") {
            good = ParseSlideColour(a.value, &settings.background);
        } else {
            good = ParseSlideTransition(a.value, &settings.transition);
        }
        if (!good) {
            const char* expected = a.name == "seconds"      ? "a number from 1 to 3600"
                                   : a.name == "order"      ? "packed or shuffled"
                                   : a.name == "fit"        ? "fit, fill or centre"
                                   : a.name == "background" ? "a colour #RRGGBB"
                                                            : "fade or cut";
            return Fail("--" + a.name + " must be " + expected + ", not \"" + a.value + "\"");
        }
    }
    if (pendingCaption)
        return Fail("--caption must come before the picture it belongs to");
    if (o.pictures.empty())
        return Fail("no pictures given");
    o.pictureOptions.fit = settings.fit;
    // A caption belongs to the number of its picture's file.
    for (size_t i = 0; i < o.pictures.size(); ++i)
        if (o.pictures[i].caption) {
            settings.captions[firstNumber + static_cast<uint32_t>(i)] = *o.pictures[i].caption;
            WarnOfChangedCaption(o.pictures[i]);
        }
    return Result<SlideShowOptions>::Ok(std::move(o));
}

}  // namespace

int RunPackSlideShow(const std::vector<std::string>& args, const ToolContext& context) {
    auto options = ReadSlideShowOptions(args);
    if (!options)
        return Usage(options.error);
    if (options->help) {
        std::fputs(PackUsage, stdout);
        return ExitOk;
    }
    std::vector<std::string> paths;
    for (const Picture& picture : options->pictures)
        paths.push_back(picture.path);
    SlideShowPictures pictures;
    if (Status s = pictures.Prepare(paths, options->pictureOptions, options->force,
                                    options->quiet, options->jobs);
        !s) {
        PrintError(s.error);
        return ExitDamaged;
    }
    // The settings name the show's pictures, so that the saver leaves out
    // numbered files that an earlier install left in the folder.
    for (size_t i = 0; i < paths.size(); ++i)
        options->settings.pictures[options->firstNumber + static_cast<uint32_t>(i)] =
            pictures.Pictures()[i].extension;
    const std::optional<std::string>& saver = options->saver;
    fs::path saverPath = saver ? PathFromUtf8(*saver) : FindSaver(context);
    std::error_code error;
    if (!fs::is_regular_file(saverPath, error)) {
        PrintError(Utf8Path(saverPath) + ": the slide-show saver is not there" +
                   (saver ? "" : " (build it, or give it with --saver)"));
        return ExitDamaged;
    }
    SettingsFile settingsFile;
    if (Status s = settingsFile.Write(WriteSlideShowSettings(options->settings)); !s) {
        PrintError("cannot write the slide show's settings to a temporary file: " + s.error);
        return ExitDamaged;
    }

    // The ordinary pack does the rest. A file name that begins with '-' must
    // not read as an option.
    auto asFile = [](const std::string& path) {
        return path.empty() || path[0] != '-' ? path : "./" + path;
    };
    std::vector<std::string> packArgs = options->passOn;
    packArgs.push_back(asFile(Utf8Path(saverPath)));
    const std::string settingsArg = asFile(Utf8Path(settingsFile.Path()));
    packArgs.push_back(settingsArg);
    InputLabels labels = {{settingsArg, "(the slide show's settings)"}};
    for (size_t i = 0; i < paths.size(); ++i) {
        const SlideShowPicture& picture = pictures.Pictures()[i];
        const std::string path = asFile(Utf8Path(picture.path));
        packArgs.push_back("--ext=" + picture.extension);
        packArgs.push_back(path);
        if (picture.made)
            labels[path] = paths[i] + " (scaled down)";
    }
    return RunPack(packArgs, context, labels);
}

}  // namespace veltrane
