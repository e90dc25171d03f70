// Read-only mappings with mmap.
#include "tool/hostos/file_mapping.h"

#include <sys/mman.h>

namespace veltrane {

void FileMapping::Unmap() {
    if (data_ != nullptr)
        ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

Result<FileMapping> FileMapping::Map(const File& file, size_t size) {
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, static_cast<int>(file.Native()), 0);
    if (data == MAP_FAILED)
        return Fail(LastErrorText());
    ::madvise(data, size, MADV_SEQUENTIAL);
    FileMapping mapping;
    mapping.data_ = static_cast<const uint8_t*>(data);
    mapping.size_ = size;
    return Result<FileMapping>::Ok(std::move(mapping));
}

}  // namespace veltrane
