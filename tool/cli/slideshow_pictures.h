// The pictures of `pack --slideshow` made ready to pack: each decoded and
// judged by PreparePicture on several threads, a scaled one written to a
// temporary file that lives as long as this, what happened said on stderr
// and stdout.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tool/hostos/folder.h"
#include "tool/picture/picture_preparation.h"
#include "tool/support/result.h"

namespace veltrane {

struct SlideShowPicture {
    std::filesystem::path path;  // the file to pack: the picture, or the scaled one
    std::string extension;       // of its kind, ".JPG"
    bool made = false;           // a file made for this run
};

class SlideShowPictures {
  public:
    // Prepares the pictures at `paths` (UTF-8) on up to `threads` threads
    // (0: one per core), printing every refusal, every picture scaled to the
    // saver's limit and, unless `quiet`, what shrinking to the screen saved.
    // Fails with the message to print last when a picture cannot be read,
    // is no picture, or is refused and `force` is not given (then each is
    // packed as it is, with a warning).
    Status Prepare(const std::vector<std::string>& paths, const PictureOptions& options, bool force,
                   bool quiet, unsigned threads);

    const std::vector<SlideShowPicture>& Pictures() const { return pictures_; }

  private:
    // Writes a scaled picture to a new temporary file: its path.
    Result<std::filesystem::path> Keep(const std::vector<uint8_t>& bytes);

    std::vector<SlideShowPicture> pictures_;
    std::unique_ptr<Folder> folder_;   // where the made files lie
    std::vector<TemporaryFile> made_;  // after the folder they lie in
};

}  // namespace veltrane
