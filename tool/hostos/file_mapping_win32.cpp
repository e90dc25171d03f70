// Read-only mappings with a file mapping object and one view of it.
#include "tool/hostos/file_mapping.h"

#include <windows.h>

namespace veltrane {

void FileMapping::Unmap() {
    if (data_ != nullptr)
        ::UnmapViewOfFile(data_);
    data_ = nullptr;
    size_ = 0;
}

Result<FileMapping> FileMapping::Map(const File& file, size_t size) {
    HANDLE handle = reinterpret_cast<HANDLE>(file.Native());
    const uint64_t bytes = size;
    HANDLE object =
        ::CreateFileMappingW(handle, nullptr, PAGE_READONLY, static_cast<DWORD>(bytes >> 32),
                             static_cast<DWORD>(bytes), nullptr);
    if (object == nullptr)
        return Fail(LastErrorText());
    void* view = ::MapViewOfFile(object, FILE_MAP_READ, 0, 0, size);
    // The view keeps the mapping object alive.
    Status failed = view == nullptr ? Fail(LastErrorText()) : Status::Ok();
    ::CloseHandle(object);
    if (!failed)
        return Fail(failed.error);
    FileMapping mapping;
    mapping.data_ = static_cast<const uint8_t*>(view);
    mapping.size_ = size;
    return Result<FileMapping>::Ok(std::move(mapping));
}

}  // namespace veltrane
