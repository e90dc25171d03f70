// Compressing several entries at once.
#include "tool/package/parallel_compressor.h"

#include <algorithm>

#include "tool/hostos/file_names.h"

namespace veltrane {

ScratchStream::ScratchStream(const Folder& folder) {
    auto file = folder.CreateScratch();
    if (file)
        file_ = std::move(*file);
    else
        written_ = Fail(Utf8Path(folder.Path()) + ": cannot create a scratch file: " + file.error);
}

bool ScratchStream::Write(uint64_t offset, std::span<const uint8_t> bytes) {
    if (!written_)
        return false;
    if (Status s = file_.WriteAt(offset, bytes.data(), bytes.size()); !s) {
        written_ = Fail("cannot write a scratch file: " + s.error);
        return false;
    }
    return true;
}

Status ScratchStream::CopyTo(TemporaryOutput& file, uint64_t at, uint64_t length) {
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(length, uint64_t{1} << 20)));
    for (uint64_t done = 0; done < length;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), length - done));
        auto n = file_.ReadAt(done, buffer.data(), want);
        if (!n || *n == 0)
            return Fail("cannot read a scratch file back: " +
                        (n ? std::string("it is shorter than written") : n.error));
        if (Status s = file.WriteAt(at + done, buffer.data(), *n); !s)
            return s;
        done += *n;
    }
    return Status::Ok();
}

ParallelCompressor::ParallelCompressor(std::vector<std::optional<CompressionJob>> jobs,
                                       Compress compress, Progress progress,
                                       const Folder& folder, unsigned threads)
    : jobs_(std::move(jobs)),
      compress_(std::move(compress)),
      progress_(std::move(progress)),
      folder_(folder),
      entries_(jobs_.size()) {
    for (size_t i = 0; i < jobs_.size(); ++i)
        if (jobs_[i])
            order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        return jobs_[a]->bytes.size() > jobs_[b]->bytes.size();
    });
    for (unsigned t = 0; t < threads; ++t)
        threads_.emplace_back([this] { Work(); });
}

ParallelCompressor::~ParallelCompressor() {
    stop_ = true;
    for (std::thread& t : threads_)
        t.join();
}

Result<std::optional<uint64_t>> ParallelCompressor::Take(size_t i,
                                                         std::unique_ptr<ScratchStream>& stream) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return entries_[i].done; });
    Entry& e = entries_[i];
    stream = std::move(e.stream);
    if (!e.error.empty())
        return Fail(e.error);
    return Result<std::optional<uint64_t>>::Ok(e.length);
}

void ParallelCompressor::Work() {
    for (;;) {
        size_t taken = next_++;
        if (taken >= order_.size() || stop_)
            return;
        const size_t i = order_[taken];
        const CompressionJob& job = *jobs_[i];
        auto stream = std::make_unique<ScratchStream>(folder_);
        std::optional<uint64_t> length;
        uint64_t reported = 0;
        if (stream->Written()) {
            length = compress_(job.bytes, *stream, [&](uint64_t part, uint64_t) {
                Report(job.what, part - reported);
                reported = part;
            });
            Report(job.what, job.bytes.size() - reported);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        Entry& e = entries_[i];
        e.done = true;
        e.error = stream->Written() ? std::string() : stream->Written().error;
        e.length = length;
        e.stream = std::move(stream);
        finished_.notify_all();
    }
}

void ParallelCompressor::Report(const std::string& what, uint64_t more) {
    // Added and reported under one lock: a total added before another must
    // also be reported before it, or the progress would step back.
    std::lock_guard<std::mutex> lock(progressMutex_);
    done_ += more;
    if (progress_)
        progress_(what, done_);
}

}  // namespace veltrane
