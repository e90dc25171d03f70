// The parts of FileMapping that are the same on every system; mapping and
// unmapping are in file_mapping_posix.cpp and file_mapping_win32.cpp.
#include "tool/hostos/file_mapping.h"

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

}  // namespace veltrane
