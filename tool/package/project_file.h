// The project file of `veltrane pack`: the same settings as its command line,
// kept beside the files they name. WriteProjectFile writes one, so that the
// Studio can save a project that `pack -p` builds.
//
// Format: text, one "key = value" per line, lines ending in LF or CR LF.
// UTF-8 (a byte-order mark at its start is skipped; bytes that are not UTF-8
// are an error), or UTF-16 with its byte-order mark (FF FE or FE FF), as
// Notepad saves "Unicode"; UTF-16 without the mark is refused by that name.
// Blank lines and lines whose first non-blank character is '#' are ignored;
// spaces around keys and values are dropped. A value in double quotes is the
// text between them, blanks and '#' included, with nothing after the closing
// quote. Comments take a line of their own: an unquoted value holding a '#'
// after a blank is refused, since a trailing comment would silently become
// part of a name. Keys:
//
//   name = Sea World          display name (required here or on the command line)
//   output = sea.exe          the installer to write
//   stub = stub.exe           the stub to write it into
//   first-number = 9          number of the first numbered file, 0 ... 65535
//   compression = auto        auto | stored | compressed
//   level = 9                 1 (fastest) ... 9 (smallest)
//   saver = sea.scr           the saver file (entry 0); in a slide show the
//                             slide-show saver, when not the one shipped
//   data = sea.dat            the data file (entry 1)
//   file = picture.bmp        a numbered file (entries 2 ...), in order
//   extension = .BMP          the extension of the numbered file named on the
//                             line before, instead of the one of its name
//
// A slide show (pack --slideshow) takes pictures in place of the data and
// numbered files, and the settings of the show; any of these keys makes the
// project a slide show:
//
//   picture = beach.jpg       a picture (BMP, JPEG, PNG or GIF), in order
//   caption = Am Strand       the caption of the picture on the line before
//   seconds = 5               seconds per picture, 1 ... 3600
//   order = shuffled          packed | shuffled
//   fit = fill                fit | fill | centre
//   background = #102030      the colour around the pictures
//   transition = cut          fade | cut | slide | wipe
//   motion = pan-zoom         none | pan-zoom
//
// Paths take '/' or '\' between folders on every system, and relative ones
// count from the project file's folder. Each key but `file`, `extension`,
// `picture` and `caption` may appear once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tool/package/slideshow_choices.h"
#include "tool/support/result.h"

namespace veltrane {

struct ProjectFile {
    struct NumberedFile {
        std::filesystem::path path;
        std::optional<std::string> extension;  // UTF-8, when given
        bool operator==(const NumberedFile&) const = default;
    };
    struct Picture {
        std::filesystem::path path;
        std::optional<std::string> caption;  // UTF-8, when given
        bool operator==(const Picture&) const = default;
    };
    std::optional<std::string> name;  // UTF-8
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> stub;
    std::optional<uint16_t> firstNumber;
    std::optional<std::string> compression;  // "auto", "stored" or "compressed"
    std::optional<int> level;
    std::optional<std::filesystem::path> saver;
    std::optional<std::filesystem::path> data;
    std::vector<NumberedFile> files;
    SlideShowChoices show;
    std::vector<Picture> pictures;

    // Whether the project is a slide show: it has pictures or a show setting.
    bool IsSlideShow() const { return show.Any() || !pictures.empty(); }

    bool operator==(const ProjectFile&) const = default;
};

// Parses the bytes of a project file that lives in `folder`. Fails with a
// message giving the line number and what is wrong.
Result<ProjectFile> ParseProjectFile(const std::string& text, const std::filesystem::path& folder);

// Why ReadProjectFile failed.
enum class ProjectFileFault {
    None,
    Unreadable,  // missing, no regular file, or a read failed: the system's text says why
    Invalid,     // read, but not a valid project file
};

// Reads and parses a project file; messages name the file. Fails with
// ProjectFileFault as its kind.
Result<ProjectFile> ReadProjectFile(const std::filesystem::path& path);

// The UTF-8 text of a project file in `folder` that ParseProjectFile reads
// back equal to `project`, its paths written with '/': relative to `folder`
// where they lie in it or below, else as they are (a relative path then
// reads back below `folder`). Fails, naming the key, where a value cannot be
// written (empty, a line break in it, or a '"' in a value that needs quotes
// for its blanks or '#'), or where the project is no valid one (numbered
// files without a data file, a slide show with data or numbered files ...).
Result<std::string> WriteProjectFile(const ProjectFile& project, const std::filesystem::path& folder);

}  // namespace veltrane
