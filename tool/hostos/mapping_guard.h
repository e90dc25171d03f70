// Guards read-only file mappings against the file being cut short while it
// is mapped. Reading a mapped page past the file's new end raises SIGBUS,
// which would end the process at once and leave its temporary files behind.
// Within a guarded range the handler instead puts zero pages over the rest
// of the range and marks it cut; the reader goes on over zeros and asks
// WasCut() before trusting what it read. A SIGBUS outside every guarded range
// ends the process as before.
#pragma once

#include <cstddef>

namespace veltrane {

class MappingGuard {
  public:
    MappingGuard() = default;
    ~MappingGuard() { Release(); }
    MappingGuard(MappingGuard&& other) noexcept;
    MappingGuard& operator=(MappingGuard&& other) noexcept;
    MappingGuard(const MappingGuard&) = delete;
    MappingGuard& operator=(const MappingGuard&) = delete;

    // Guards the mapping [data, data + size). Returns false when too many
    // mappings are guarded at once; the caller then reads the file instead.
    bool Guard(const void* data, std::size_t size);
    // True when the file was found cut short under the mapping: some of what
    // was read from it are zero bytes the file no longer holds.
    bool WasCut() const;
    // Stops guarding (before the mapping is removed).
    void Release();

  private:
    int slot_ = -1;
};

}  // namespace veltrane
