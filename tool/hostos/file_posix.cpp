// Open files over POSIX file descriptors.
#include "tool/hostos/file.h"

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

namespace {

// What a file that is not a regular one is, for messages.
const char* KindText(mode_t mode) {
    return S_ISDIR(mode)    ? "a folder"
           : S_ISFIFO(mode) ? "a FIFO"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
                            : "not a file of data";
}

}  // namespace

Result<File> File::OpenForReading(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Fail(OpenFault::System, LastErrorText());
    if (!S_ISREG(info.st_mode))
        return Fail(OpenFault::NotRegular, KindText(info.st_mode));
    // Non-blocking, should a FIFO take the file's place meanwhile.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Fail(OpenFault::System, LastErrorText());
    File file = Adopt(fd);
    if (::fstat(fd, &info) != 0)
        return Fail(OpenFault::System, LastErrorText());
    if (!S_ISREG(info.st_mode))
        return Fail(OpenFault::NotRegular, KindText(info.st_mode));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Fail(OpenFault::System, LastErrorText());
    return Result<File>::Ok(std::move(file));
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

Result<FileId> File::Id() const {
    struct stat info {};
    if (::fstat(static_cast<int>(handle_), &info) != 0)
        return Fail(LastErrorText());
    return Result<FileId>::Ok(
        FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)});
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

Result<size_t> File::WriteSome(const void* data, size_t count, const uint64_t* offset) {
    const size_t want = std::min<size_t>(count, 1u << 24);
    for (;;) {
        const int fd = static_cast<int>(handle_);
        ssize_t n = offset ? ::pwrite(fd, data, want, static_cast<off_t>(*offset))
                           : ::write(fd, data, want);
        if (n > 0)
            return Result<size_t>::Ok(static_cast<size_t>(n));
        if (n < 0 && errno == EINTR)
            continue;
        return Fail(LastErrorText());
    }
}

Status File::Truncate(uint64_t size) {
    if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0)
        return Fail(LastErrorText());
    return Status::Ok();
}

Status File::MakeDurable() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(static_cast<int>(handle_), 0777 & ~mask) != 0 ||
        ::fsync(static_cast<int>(handle_)) != 0)
        return Fail(LastErrorText());
    return Status::Ok();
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
