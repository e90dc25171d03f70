// A read-only memory mapping of a whole file (hostos/file_mapping.h), the
// way the tool reads installers and input files: the system pages the bytes in as they are
// touched, so a 100 MB file costs no 100 MB of heap. The mapping is guarded
// (hostos/mapping_guard.h): when the file is cut short underneath, what lies
// past its new end reads as zero bytes and WasCut() says so, so every reader
// must ask WasCut() before it trusts or writes out what it read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "tool/hostos/file_mapping.h"
#include "tool/hostos/mapping_guard.h"
#include "core/payload/file_reader.h"
#include "tool/support/result.h"

namespace veltrane {

class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    // Maps a regular file of at most 2^32 - 1 bytes (the largest a 32-bit
    // payload offset can address). Fails, naming the file, when it cannot be
    // opened, is not a regular file, or is larger.
    static Result<MappedFile> Open(const std::filesystem::path& path);

    // The size of the file Open would map, without mapping or reading it;
    // fails as Open fails.
    static Result<uint32_t> SizeOf(const std::filesystem::path& path);

    // A view of bytes already in memory (at most 2^32 - 1 of them), read the
    // same way; the bytes must outlive the view.
    static MappedFile View(std::span<const uint8_t> bytes);

    std::span<const uint8_t> Bytes() const { return {data_, size_}; }
    uint32_t Size() const { return static_cast<uint32_t>(size_); }
    // True when the file was cut short while mapped: some bytes read from it
    // since were zeros standing in for bytes it no longer holds.
    bool WasCut() const { return guard_.WasCut(); }
    // Which file was opened; nullopt for a view.
    const std::optional<FileId>& Identity() const { return id_; }
    // A reader over the mapping for the payload core; valid while this lives.
    FileReader Reader() const;

  private:
    static int32_t ReadAt(void* context, uint32_t offset, void* buffer, uint32_t count);
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    FileMapping mapping_;  // empty for a view or a copy
    MappingGuard guard_;
    // The file's bytes when no guard is left for another mapping.
    std::vector<uint8_t> copy_;
    std::optional<FileId> id_;
};

}  // namespace veltrane
