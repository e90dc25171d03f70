// A read-only mapping of an open file into memory (mmap on POSIX, a file
// mapping object and its view on Windows): the system pages the bytes in as
// they are touched. A mapping outlives the File it was made from.
//
// When another process cuts the file short underneath, reading past its new
// end raises SIGBUS on POSIX (mapping_guard.h turns that into zero bytes);
// Windows refuses to cut a file while a view of it exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tool/hostos/file.h"
#include "tool/support/result.h"

namespace veltrane {

class FileMapping {
  public:
    FileMapping() = default;
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    // Maps the first `size` bytes (more than 0) of `file`, read front to back
    // as the tool reads. Fails with the system's text for the cause.
    static Result<FileMapping> Map(const File& file, size_t size);

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    void Unmap();
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace veltrane
