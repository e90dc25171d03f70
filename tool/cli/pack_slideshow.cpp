// `veltrane pack --slideshow`: an installer from pictures alone. The
// slide-show saver that ships with the tool becomes the saver, the settings
// from the command line the data file, and the pictures the numbered files,
// each with the extension of its kind.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "tool/cli/console.h"
#include "tool/cli/pack_options.h"
#include "tool/hostos/file_names.h"
#include "core/payload/payload_format.h"
#include "tool/package/mapped_file.h"
#include "tool/package/pack_checks.h"
#include "tool/package/sha256.h"
#include "core/slideshow/slideshow_settings.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

const char* const kSaverFileName = "veltrane-slideshow.scr";

// The slide-show saver that ships with the tool; where none is found, the
// first place it was looked for, for the message.
fs::path FindSaver(const ToolContext& context) {
    return context.FindShippedFile(kSaverFileName)
        .value_or(context.ShippedFilePlaces(kSaverFileName)[0]);
}

// Says so when the settings file cannot keep a caption as given.
void WarnOfChangedCaption(const FileArg& picture) {
    if (auto changed = CheckCaption(*picture.caption, 0))
        PrintWarning(DiagnosticText(*changed, {picture.path}, {}));
}

// SHA-256 of a file's content; nullopt when it cannot be read (packing
// says so).
std::optional<std::string> ContentDigest(const fs::path& path) {
    auto file = MappedFile::Open(path);
    if (!file)
        return std::nullopt;
    Sha256 hash;
    hash.Update(file->Bytes().data(), file->Bytes().size());
    return hash.FinishHex();
}

}  // namespace

void SlideShowFiles::Describe(const std::string& path, PackInput& input) const {
    if (auto label = labels_.find(path); label != labels_.end())
        input.label = label->second;
    if (auto digest = digests_.find(path); digest != digests_.end())
        input.contentDigest = digest->second;
}

Status SlideShowFiles::Prepare(PackOptions& options, const ToolContext& context) {
    SlideShowSettings settings;
    options.show.ApplyTo(settings);
    const uint32_t firstNumber = options.firstNumber.value_or(FirstFileNumberMin);
    std::vector<std::string> paths;
    for (size_t i = 0; i < options.files.size(); ++i) {
        const FileArg& picture = options.files[i];
        if (picture.caption) {
            settings.captions[firstNumber + static_cast<uint32_t>(i)] = *picture.caption;
            WarnOfChangedCaption(picture);
        }
        paths.push_back(picture.path);
    }
    options.pictures.fit = settings.fit;
    if (Status s = pictures_.Prepare(paths, options.pictures, options.force, options.quiet,
                                     options.jobs.value_or(0));
        !s)
        return s;
    std::vector<FileArg> pictures;
    for (size_t i = 0; i < paths.size(); ++i) {
        const SlideShowPicture& picture = pictures_.Pictures()[i];
        // The settings name the show's pictures, so that the saver leaves
        // out numbered files that an earlier install left in the folder.
        settings.pictures[firstNumber + static_cast<uint32_t>(i)] = picture.extension;
        pictures.push_back({Utf8Path(picture.path), picture.extension, std::nullopt});
        if (auto digest = ContentDigest(PathFromUtf8(paths[i])))
            digests_[pictures.back().path] = *digest;
        if (picture.made)
            labels_[pictures.back().path] = paths[i] + " (scaled down)";
    }
    fs::path saverPath = options.saver ? PathFromUtf8(*options.saver) : FindSaver(context);
    // One that is there but no regular file is refused as every input is.
    std::error_code error;
    if (!fs::exists(saverPath, error))
        return Fail(Utf8Path(saverPath) + ": the slide-show saver is not there" +
                    (options.saver ? "" : " (build it, or give it with --saver)"));

    const std::string text = WriteSlideShowSettings(settings);
    fs::path dir = fs::temp_directory_path(error);
    auto folder = error ? Result<Folder>(Fail(error.message())) : Folder::Open(dir, false);
    if (folder)
        folder_ = std::move(*folder);
    auto temp = folder ? folder_.CreateTemporary("veltrane-slideshow")
                       : Result<TemporaryFile>(Fail(folder.error));
    Status written = temp ? Status::Ok() : Status(Fail(temp.error));
    if (temp) {
        settings_.emplace(std::move(*temp));
        written = settings_->Content().WriteAt(0, text.data(), text.size());
        if (written)
            written = settings_->Content().Close();
    }
    if (!written)
        return Fail("cannot write the slide show's settings to a temporary file in " +
                    Utf8Path(dir) + ": " + written.error);

    const std::string settingsPath = Utf8Path(settings_->Path());
    labels_[settingsPath] = "(the slide show's settings)";
    files_ = {{Utf8Path(saverPath), std::nullopt, std::nullopt},
              {settingsPath, std::nullopt, std::nullopt}};
    files_.insert(files_.end(), pictures.begin(), pictures.end());
    return Status::Ok();
}

}  // namespace veltrane
