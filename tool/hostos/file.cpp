// The parts of File that are the same on every system, over the system
// calls of file_posix.cpp and file_win32.cpp.
#include "tool/hostos/file.h"

namespace veltrane {

File::File(File&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
    other.handle_ = Closed;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        (void)Close();
        handle_ = other.handle_;
        owned_ = other.owned_;
        other.handle_ = Closed;
    }
    return *this;
}

File::~File() {
    (void)Close();
}

File File::Adopt(intptr_t handle) {
    File file;
    file.handle_ = handle;
    return file;
}

Status File::WriteAt(uint64_t offset, const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        Result<size_t> written = WriteSome(bytes, count, &offset);
        if (!written)
            return Fail(written.error);
        bytes += *written;
        count -= *written;
        offset += *written;
    }
    return Status::Ok();
}

Status File::Write(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        Result<size_t> written = WriteSome(bytes, count, nullptr);
        if (!written)
            return Fail(written.error);
        bytes += *written;
        count -= *written;
    }
    return Status::Ok();
}

Status File::Finish() {
    if (Status durable = MakeDurable(); !durable) {
        (void)Close();
        return durable;
    }
    return Close();
}

}  // namespace veltrane
