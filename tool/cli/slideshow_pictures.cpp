// The pictures of `pack --slideshow` made ready to pack.
#include "tool/cli/slideshow_pictures.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "tool/cli/console.h"
#include "tool/hostos/file_names.h"
#include "tool/package/mapped_file.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

// Lets pictures be decoded at once only while their pixels together stay
// within what one picture may take; a larger one waits until it is alone.
class MemoryGate {
  public:
    void Enter(uint64_t cost) {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [&] { return used_ == 0 || used_ + cost <= PictureScaleBytesMax; });
        used_ += cost;
    }
    void Leave(uint64_t cost) {
        {
            std::lock_guard lock(mutex_);
            used_ -= cost;
        }
        free_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable free_;
    uint64_t used_ = 0;
};

// One picture's outcome.
struct Outcome {
    std::string readError;  // the file could not be read
    PreparedPicture picture;
    uint64_t size = 0;             // of the file as given
    std::optional<fs::path> made;  // the scaled picture's file
    std::string writeError;
};

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

Result<fs::path> SlideShowPictures::Keep(const std::vector<uint8_t>& bytes) {
    if (!folder_) {
        std::error_code error;
        fs::path dir = fs::temp_directory_path(error);
        if (error)
            return Fail(error.message());
        auto folder = Folder::Open(dir, false);
        if (!folder)
            return Fail(Utf8Path(dir) + ": " + folder.error);
        folder_ = std::make_unique<Folder>(std::move(*folder));
    }
    auto temp = folder_->CreateTemporary("veltrane-picture");
    if (!temp)
        return Fail(Utf8Path(folder_->Path()) + ": " + temp.error);
    made_.push_back(std::move(*temp));
    File& file = made_.back().Content();
    Status written = file.WriteAt(0, bytes.data(), bytes.size());
    if (written)
        written = file.Close();
    if (!written)
        return Fail(written.error);
    return Result<fs::path>::Ok(made_.back().Path());
}

Status SlideShowPictures::Prepare(const std::vector<std::string>& paths,
                                  const PictureOptions& options, bool force, bool quiet,
                                  unsigned threads) {
    std::vector<Outcome> outcomes(paths.size());
    std::vector<uint64_t> sizes(paths.size());
    uint64_t total = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::error_code error;
        const uint64_t size = fs::file_size(PathFromUtf8(paths[i]), error);
        sizes[i] = error ? 0 : size;
        total += sizes[i];
    }

    std::mutex mutex;  // guards the folder, the made files and the progress
    Progress progress(quiet);
    uint64_t done = 0;
    MemoryGate gate;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < paths.size();) {
            Outcome& out = outcomes[i];
            auto file = MappedFile::Open(PathFromUtf8(paths[i]));
            if (!file) {
                out.readError = file.error;
                continue;
            }
            out.size = file->Size();
            const uint64_t cost = std::max<uint64_t>(1, PictureDecodeCost(file->Bytes()));
            gate.Enter(cost);
            out.picture = PreparePicture(file->Bytes(), options);
            gate.Leave(cost);

            std::lock_guard lock(mutex);
            if (!out.picture.bytes.empty()) {
                // Written at once, so that the new pictures are not all held.
                auto made = Keep(out.picture.bytes);
                if (made)
                    out.made = *made;
                else
                    out.writeError = made.error;
                out.picture.bytes = {};
            }
            done += sizes[i];
            progress.Update("checking pictures", done, total);
        }
    };
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<size_t>(threads, paths.size()));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    progress.Clear();

    int refusals = 0;
    size_t shrunk = 0;
    uint64_t before = 0, after = 0;
    pictures_.clear();
    for (size_t i = 0; i < paths.size(); ++i) {
        const Outcome& out = outcomes[i];
        if (!out.readError.empty())
            return Fail(out.readError);
        if (!out.writeError.empty())
            return Fail("cannot write the scaled picture of " + paths[i] +
                        " to a temporary file: " + out.writeError);
        const PreparedPicture& p = out.picture;
        const std::string text = paths[i] + ": " + PictureNoticeText(p, options);
        if (p.code == PictureCode::NotAPicture)
            return Fail(text);
        if (p.Refused() && !force) {
            PrintError(text);
            ++refusals;
        } else if (p.Refused()) {
            PrintWarning(text + " (packed as it is)");
        } else if (p.code == PictureCode::ScaledToLimit) {
            PrintWarning(text);
        }
        SlideShowPicture picture;
        picture.path = out.made ? *out.made : PathFromUtf8(paths[i]);
        picture.made = out.made.has_value();
        picture.extension = PictureExtension(p.kind);
        pictures_.push_back(std::move(picture));
        if (p.code == PictureCode::Shrunk) {
            ++shrunk;
            before += out.size;
            std::error_code error;
            after += fs::file_size(*out.made, error);
        }
    }
    if (refusals != 0)
        return Fail(std::string(refusals == 1 ? "a picture" : "pictures") +
                    " the slide show would not show; nothing was written; --force packs " +
                    (refusals == 1 ? "it" : "them") + " all the same");
    if (options.screen && !quiet) {
        const std::string screen = Size(options.screen->width, options.screen->height);
        if (shrunk == 0)
            std::printf("No picture is larger than %s: every picture is packed as it is.\n",
                        screen.c_str());
        else
            std::printf(
                "Shrank %s of %s pictures to %s (JPEG at quality %d, PNG where "
                "transparent): %s bytes became %s.\n",
                Thousands(shrunk).c_str(), Thousands(paths.size()).c_str(), screen.c_str(),
                options.quality, Thousands(before).c_str(), Thousands(after).c_str());
    }
    return Status::Ok();
}

}  // namespace veltrane
