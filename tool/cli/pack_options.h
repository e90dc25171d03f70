// The command line of `veltrane pack`, in both modes: the ordinary pack of
// a saver, its data file and numbered files, and `--slideshow`, which packs
// pictures with the slide-show saver. One option table serves both; each
// option says which mode it belongs to.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tool/cli/arguments.h"
#include "tool/cli/commands.h"
#include "tool/cli/slideshow_pictures.h"
#include "tool/hostos/folder.h"
#include "tool/package/installer_writer.h"
#include "tool/picture/picture_preparation.h"
#include "tool/support/result.h"
#include "tool/package/slideshow_choices.h"

namespace veltrane {

// Which mode of pack an option belongs to.
enum class PackMode { Any, Files, SlideShow };

struct PackOptionSpec {
    OptionSpec spec;
    PackMode mode;
};

// Every option of pack.
extern const std::vector<PackOptionSpec> PackOptionTable;

// A file of the command line, with the --ext (ordinary pack) or the
// --caption (slide show, where the files are the pictures) given before it.
struct FileArg {
    std::string path;
    std::optional<std::string> extension;
    std::optional<std::string> caption;
};

// The command line as given, its numbers and slide-show values checked,
// before the project file is read.
struct PackOptions {
    std::optional<std::string> name, output, stub, project;
    std::optional<uint32_t> firstNumber, level, jobs;
    bool stored = false, compressed = false, quiet = false, verbose = false, force = false;
    bool dryRun = false, help = false, slideShow = false, warningsAsErrors = false;
    bool json = false;
    std::vector<FileArg> files;
    // --slideshow: the saver to use instead of the one that ships with the
    // tool, the settings that become the data file, and how the pictures
    // are made ready.
    std::optional<std::string> saver;
    SlideShowChoices show;
    PictureOptions pictures;
};

// Fails with a usage error.
Result<PackOptions> ReadPackOptions(const std::vector<std::string>& args);

// The files of `pack --slideshow`: the slide-show saver, the settings
// written to a temporary file (removed when this goes, or when an interrupt
// ends the run) and the pictures, each with the extension of its kind.
class SlideShowFiles {
  public:
    // Checks the pictures and the saver and writes the settings; fails with
    // the cause.
    Status Prepare(PackOptions& options, const ToolContext& context);

    const std::vector<FileArg>& Files() const { return files_; }
    // Adds what the show knows of `input`, made of the file at `path` of
    // Files(): how messages call a file that the user did not give (the
    // settings, a scaled picture), and a picture's content digest, which
    // finds one given twice.
    void Describe(const std::string& path, PackInput& input) const;

  private:
    std::vector<FileArg> files_;
    std::map<std::string, std::string> labels_;
    std::map<std::string, std::string> digests_;  // of the pictures as given
    SlideShowPictures pictures_;
    Folder folder_;
    std::optional<TemporaryFile> settings_;  // after the folder it lies in
};

}  // namespace veltrane
