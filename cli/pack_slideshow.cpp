// `veltrane pack --slideshow`: an installer from pictures alone. The
// slide-show saver that ships with the tool becomes the saver, the settings
// from the command line the data file, and the pictures the numbered files,
// each with the extension of its kind. The installer itself is written by
// the ordinary pack, which this turns the command line into.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "hostos/file_names.h"
#include "hostos/folder.h"
#include "package/project_file.h"
#include "slideshow/picture_kind.h"
#include "slideshow/slideshow_settings.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

const char* const kSaverFileName = "veltrane-slideshow.scr";

int Usage(const std::string& message) {
    return PrintUsageError("pack", message);
}

// The slide-show saver beside the tool (a build tree), or where an installed
// tool's data lies (PREFIX/bin/veltrane, PREFIX/share/veltrane/).
fs::path FindSaver(const ToolContext& context) {
    const fs::path candidates[] = {
        context.toolFolder / kSaverFileName,
        context.toolFolder.parent_path() / "share" / "veltrane" / kSaverFileName};
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return candidate;
    }
    return candidates[0];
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

}  // namespace

int RunPackSlideShow(const std::vector<std::string>& args, const ToolContext& context) {
    // Pack's own options pass through; --project and --ext do not apply.
    const std::vector<OptionSpec> specs = {
        {"output", 'o', true},    {"stub", 0, true},       {"name", 0, true},
        {"first-number", 0, true}, {"level", 0, true},     {"stored", 0, false},
        {"compressed", 0, false}, {"quiet", 'q', false},   {"help", 'h', false},
        {"slideshow", 0, false},  {"saver", 0, true},      {"seconds", 0, true},
        {"order", 0, true},       {"fit", 0, true},        {"background", 0, true},
        {"transition", 0, true},  {"caption", 0, true},    {"jobs", 'j', true},
        {"force", 0, false},      {"dry-run", 'n', false}};
    auto scanned = ScanArguments(args, specs);
    if (!scanned)
        return Usage(scanned.error);

    SlideShowSettings settings;
    std::vector<std::string> passOn;
    std::optional<std::string> saver, pendingCaption;
    std::vector<std::pair<std::string, std::optional<std::string>>> pictures;
    uint32_t firstNumber = 0;
    bool seen[6] = {};
    for (const Argument& a : *scanned) {
        if (!a.isOption) {
            pictures.emplace_back(a.value, pendingCaption);
            pendingCaption.reset();
            continue;
        }
        if (a.name == "help") {
            std::fputs(PackUsage, stdout);
            return ExitOk;
        }
        if (a.name == "slideshow")
            continue;
        if (a.name == "caption") {
            if (pendingCaption)
                return Usage("--caption given twice for one picture");
            pendingCaption = a.value;
            continue;
        }
        const char* names[] = {"saver", "seconds", "order", "fit", "background", "transition"};
        int slot = -1;
        for (int i = 0; i < 6; ++i)
            if (a.name == names[i])
                slot = i;
        if (slot < 0) {
            if (a.name == "first-number") {
                auto n = ParseNumber(a.value, 0, 65535);
                if (!n)
                    return Usage("--first-number must be a number from 0 to 65535");
                firstNumber = *n;
            }
            bool takesValue = false;
            for (const OptionSpec& spec : specs)
                if (a.name == spec.longName)
                    takesValue = spec.takesValue;
            passOn.push_back("--" + a.name + (takesValue ? "=" + a.value : ""));
            continue;
        }
        if (seen[slot])
            return Usage("option --" + a.name + " given twice");
        seen[slot] = true;
        bool good = true;
        if (a.name == "saver") {
            saver = a.value;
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
            return Usage("--" + a.name + " must be " + expected + ", not \"" + a.value + "\"");
        }
    }
    if (pendingCaption)
        return Usage("--caption must come before the picture it belongs to");
    if (pictures.empty())
        return Usage("no pictures given");

    // Every picture must be one the saver shows; its kind names its extension.
    std::vector<std::string> extensions;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::string& path = pictures[i].first;
        std::ifstream in(PathFromUtf8(path), std::ios::binary);
        char head[32] = {};
        in.read(head, sizeof head);
        if (!in && !in.eof()) {
            PrintError(path + ": cannot read");
            return ExitDamaged;
        }
        PictureKind kind = SniffPicture(std::string_view(head, static_cast<size_t>(in.gcount())));
        if (kind == PictureKind::Unknown) {
            PrintError(path + ": not a BMP, JPEG, PNG or GIF picture");
            return ExitDamaged;
        }
        extensions.push_back(PictureExtension(kind));
        if (pictures[i].second)
            settings.captions[firstNumber + static_cast<uint32_t>(i)] = *pictures[i].second;
    }

    fs::path saverPath = saver ? PathFromUtf8(*saver) : FindSaver(context);
    std::error_code error;
    if (!fs::is_regular_file(saverPath, error)) {
        PrintError(Utf8Path(saverPath) + ": the slide-show saver is not there" +
                   (saver ? "" : " (build it, or give it with --saver)"));
        return ExitDamaged;
    }
    SettingsFile settingsFile;
    if (Status s = settingsFile.Write(WriteSlideShowSettings(settings)); !s) {
        PrintError("cannot write the slide show's settings to a temporary file: " + s.error);
        return ExitDamaged;
    }

    // A file name that begins with '-' must not read as an option.
    auto asFile = [](const std::string& path) {
        return path.empty() || path[0] != '-' ? path : "./" + path;
    };
    std::vector<std::string> packArgs = passOn;
    packArgs.push_back(asFile(Utf8Path(saverPath)));
    const std::string settingsArg = asFile(Utf8Path(settingsFile.Path()));
    packArgs.push_back(settingsArg);
    for (size_t i = 0; i < pictures.size(); ++i) {
        packArgs.push_back("--ext=" + extensions[i]);
        packArgs.push_back(asFile(pictures[i].first));
    }
    return RunPack(packArgs, context, {{settingsArg, "(the slide show's settings)"}});
}

}  // namespace veltrane
