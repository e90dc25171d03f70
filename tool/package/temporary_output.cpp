// The temporary file an installer is written into.
#include "tool/package/temporary_output.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tool/hostos/file_names.h"

namespace veltrane {

Status TemporaryOutput::Create(const std::filesystem::path& output,
                               const std::function<void(const std::string& path)>& removed) {
    const std::filesystem::path dir = output.parent_path();
    auto folder = Folder::Open(dir.empty() ? std::filesystem::path(".") : dir, false);
    if (!folder)
        return Fail(Utf8Path(output) + ": cannot create a file in the folder " +
                    (dir.empty() ? std::string(".") : Utf8Path(dir)) + ": " + folder.error);
    folder_ = std::move(*folder);
    const std::string stem = "." + Utf8Path(output.filename()) + ".tmp";
    for (const std::string& name : folder_.RemoveAbandoned(stem))
        if (removed)
            removed(Utf8Path(dir / PathFromUtf8(name)));
    auto temp = folder_.CreateTemporary(stem);
    if (!temp)
        return Fail(Utf8Path(output) + ": cannot create a file in " +
                    (dir.empty() ? std::string("the current folder") : Utf8Path(dir)) + ": " +
                    temp.error);
    temp_.emplace(std::move(*temp));
    path_ = Utf8Path(temp_->Path());
    return Status::Ok();
}

Status TemporaryOutput::WriteAt(uint64_t offset, const uint8_t* data, size_t size) {
    if (Status s = temp_->Content().WriteAt(offset, data, size); !s)
        return Fail(path_ + ": cannot write: " + s.error);
    return Status::Ok();
}

Status TemporaryOutput::CopyAt(uint64_t offset, std::span<const uint8_t> bytes) {
    constexpr size_t Chunk = size_t{1} << 20;
    std::vector<uint8_t> buffer(std::min(Chunk, bytes.size()));
    for (size_t done = 0; done < bytes.size();) {
        size_t n = std::min(Chunk, bytes.size() - done);
        std::memcpy(buffer.data(), bytes.data() + done, n);
        if (Status s = WriteAt(offset + done, buffer.data(), n); !s)
            return s;
        done += n;
    }
    return Status::Ok();
}

Status TemporaryOutput::Finish() {
    if (Status s = temp_->Content().Finish(); !s)
        return Fail(path_ + ": cannot finish: " + s.error);
    return Status::Ok();
}

Status TemporaryOutput::Truncate(uint64_t size) {
    if (Status s = temp_->Content().Truncate(size); !s)
        return Fail(path_ + ": cannot write: " + s.error);
    return Status::Ok();
}

Status TemporaryOutput::CommitAs(const std::filesystem::path& output) {
    if (Status s = temp_->Commit(Utf8Path(output.filename()), true); !s)
        return Fail(Utf8Path(output) + ": cannot replace: " + s.error);
    return Status::Ok();
}

}  // namespace veltrane
