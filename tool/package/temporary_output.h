// The file an installer is written into: a temporary file beside the
// output, which replaces the output only once it is complete and checked,
// and is removed otherwise (and when an interrupt ends the run:
// hostos/folder.h). Every failure names the file and what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "tool/hostos/folder.h"
#include "tool/support/result.h"

namespace veltrane {

class TemporaryOutput {
  public:
    // Creates the temporary file in the folder of `output`, first removing
    // the temporary files of `output` that a killed run left there (none
    // that a running one holds), and telling `removed` of each by its path.
    Status Create(const std::filesystem::path& output,
                  const std::function<void(const std::string& path)>& removed = {});

    Status WriteAt(uint64_t offset, const uint8_t* data, size_t size);

    // Writes `bytes` of a mapped input through a buffer, so that an input cut
    // short underneath faults in the copy, where its mapping's guard sees
    // it, rather than failing the write with "Bad address".
    Status CopyAt(uint64_t offset, std::span<const uint8_t> bytes);

    // Makes the file complete on disk and gives it the usual mode of a
    // program a build writes.
    Status Finish();

    // Cuts the file at `size`, dropping what a stream written over by a
    // shorter one left behind.
    Status Truncate(uint64_t size);

    // Renames the file over `output`, which must lie in the same folder.
    Status CommitAs(const std::filesystem::path& output);

    // The temporary file's path, for reading it back.
    std::filesystem::path Path() const { return temp_->Path(); }
    // The folder it is in, for scratch files beside it.
    const Folder& Location() const { return folder_; }

  private:
    Folder folder_;
    std::optional<TemporaryFile> temp_;  // after the folder it lies in
    std::string path_;                   // for messages
};

}  // namespace veltrane
