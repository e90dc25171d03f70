// Compressing several entries at once: each entry whole on one thread (an
// entry is one stream and is never cut into parts), into a scratch file of
// its own beside the installer, handed out in catalogue order so that the
// installer's bytes do not depend on the number of threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tool/encode/bit_writer.h"
#include "tool/hostos/file.h"
#include "tool/hostos/folder.h"
#include "tool/package/temporary_output.h"
#include "tool/support/result.h"

namespace veltrane {

// An entry's compressed stream on its way into the installer: a file
// without a name (so nothing is left behind however the run ends), read
// back into place once the entries before it are in. After a failed write
// every later one is refused, which stops the compressor.
class ScratchStream final : public CompressedSink {
  public:
    explicit ScratchStream(const Folder& folder);
    ScratchStream(const ScratchStream&) = delete;
    ScratchStream& operator=(const ScratchStream&) = delete;

    bool Write(uint64_t offset, std::span<const uint8_t> bytes) override;

    // Copies the stream's first `length` bytes into `file` at `at`.
    Status CopyTo(TemporaryOutput& file, uint64_t at, uint64_t length);

    const Status& Written() const { return written_; }

  private:
    File file_;
    Status written_;
};

// One entry to compress: its bytes, and how progress names the work.
struct CompressionJob {
    std::span<const uint8_t> bytes;
    std::string what;
};

class ParallelCompressor {
  public:
    // Makes the stream of an entry of `bytes` into `sink`: its length, or
    // nullopt where the entry is stored instead.
    using Compress = std::function<std::optional<uint64_t>(
        std::span<const uint8_t> bytes, CompressedSink& sink,
        const std::function<void(uint64_t done, uint64_t total)>& progress)>;
    // Told, one call at a time, the work under way and the input bytes of
    // all jobs done so far.
    using Progress = std::function<void(std::string_view what, uint64_t done)>;

    // Starts `threads` threads on `jobs`, by entry index (nullopt for an
    // entry that is not compressed here), the largest first, so that no
    // thread is left with a large one when the others are done. The scratch
    // streams go into `folder`.
    ParallelCompressor(std::vector<std::optional<CompressionJob>> jobs, Compress compress,
                       Progress progress, const Folder& folder, unsigned threads);
    // Lets the threads finish the entries they hold, and starts no other.
    ~ParallelCompressor();

    // Waits for entry i, which must have a job: its stream's length (nullopt
    // where the entry is stored) and the stream; fails when writing the
    // stream did.
    Result<std::optional<uint64_t>> Take(size_t i, std::unique_ptr<ScratchStream>& stream);

  private:
    struct Entry {
        bool done = false;
        std::optional<uint64_t> length;
        std::unique_ptr<ScratchStream> stream;
        std::string error;
    };

    void Work();
    void Report(const std::string& what, uint64_t more);

    std::vector<std::optional<CompressionJob>> jobs_;
    Compress compress_;
    Progress progress_;
    const Folder& folder_;
    std::vector<Entry> entries_;
    std::vector<size_t> order_;  // the jobs in the order the threads take them
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    uint64_t done_ = 0;  // under progressMutex_
    std::mutex mutex_;
    std::condition_variable finished_;
    std::mutex progressMutex_;
    std::vector<std::thread> threads_;  // last: started once all above is ready
};

}  // namespace veltrane
