// Open files over POSIX file descriptors.
#include "hostos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace veltrane {

std::string LastErrorText() {
    return std::strerror(errno);
}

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

Result<File> File::OpenForReading(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(LastErrorText());
    return Result<File>::Ok(Adopt(fd));
}

File File::StandardOutput() {
    File file;
    file.handle_ = STDOUT_FILENO;
    file.owned_ = false;
    return file;
}

Result<bool> File::IsRegular() const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0)
        return Fail(LastErrorText());
    return Result<bool>::Ok(S_ISREG(info.st_mode));
}

Result<uint64_t> File::Size() const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0)
        return Fail(LastErrorText());
    return Result<uint64_t>::Ok(static_cast<uint64_t>(info.st_size));
}

Result<size_t> File::ReadAt(uint64_t offset, void* buffer, size_t count) const {
    for (;;) {
        ssize_t n = ::pread(static_cast<int>(handle_), buffer, count, static_cast<off_t>(offset));
        if (n >= 0)
            return Result<size_t>::Ok(static_cast<size_t>(n));
        if (errno != EINTR)
            return Fail(LastErrorText());
    }
}

Status File::WriteAt(uint64_t offset, const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        ssize_t n = ::pwrite(static_cast<int>(handle_), bytes, std::min<size_t>(count, 1u << 24),
                             static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(LastErrorText());
        bytes += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return Status::Ok();
}

Status File::Write(const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        ssize_t n = ::write(static_cast<int>(handle_), bytes, std::min<size_t>(count, 1u << 24));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(LastErrorText());
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return Status::Ok();
}

Status File::Truncate(uint64_t size) {
    if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0)
        return Fail(LastErrorText());
    return Status::Ok();
}

Status File::Finish() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(static_cast<int>(handle_), 0777 & ~mask) != 0 ||
        ::fsync(static_cast<int>(handle_)) != 0) {
        Status failed = Fail(LastErrorText());
        (void)Close();
        return failed;
    }
    return Close();
}

Status File::Close() {
    if (handle_ == Closed)
        return Status::Ok();
    const int fd = static_cast<int>(handle_);
    handle_ = Closed;
    if (owned_ && ::close(fd) != 0)
        return Fail(LastErrorText());
    return Status::Ok();
}

}  // namespace veltrane
