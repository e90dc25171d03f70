// Read-only mappings with mmap.
#include "hostos/file_mapping.h"

#include <sys/mman.h>

namespace veltrane {

FileMapping::FileMapping(FileMapping&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        Unmap();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

FileMapping::~FileMapping() {
    Unmap();
}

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
