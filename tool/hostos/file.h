// Open files as the tool uses them: read at an offset, written at an offset,
// cut, finished. One class over a file descriptor (POSIX) or a file handle
// (Windows); file_posix.cpp and file_win32.cpp hold the system calls of the
// two, file.cpp what they share. Every failure
// comes back as a Status or Result whose message is the system's own text
// for the cause ("Permission denied"); callers put the file's name before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "tool/support/result.h"

namespace veltrane {

// What tells one file from another on the system, whatever its names:
// device and inode (POSIX), volume serial number and file index (Windows).
struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

// Why OpenForReading failed: the system's error, or a file that is no
// regular file.
enum class OpenFault { None, System, NotRegular };

class File {
  public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens an existing regular file for reading. Anything else (a folder,
    // a FIFO, a device) is refused before it is opened, so that nothing
    // waits on a FIFO or wakes a device; one that takes the file's place
    // meanwhile is refused without waiting on it. Fails with
    // OpenFault::NotRegular and what the file is ("a FIFO"), or with the
    // system's text. The file may be renamed, replaced or removed by others
    // meanwhile (on Windows too).
    static Result<File> OpenForReading(const std::filesystem::path& path);

    // The process's standard output, not owned (never closed by this), in
    // binary mode: bytes pass unchanged.
    static File StandardOutput();

    bool IsOpen() const { return handle_ != Closed; }
    // Whether the open file is a regular file (not a folder, device or pipe).
    Result<bool> IsRegular() const;
    // The file's size in bytes.
    Result<uint64_t> Size() const;
    // Which file this is.
    Result<FileId> Id() const;

    // Reads up to `count` bytes at `offset`: how many it read, 0 at the end.
    Result<size_t> ReadAt(uint64_t offset, void* buffer, size_t count) const;
    // Writes all `count` bytes at `offset`.
    Status WriteAt(uint64_t offset, const void* data, size_t count);
    // Writes all `count` bytes where the last write ended (a pipe or the
    // console too).
    Status Write(const void* data, size_t count);
    // Cuts or extends the file to `size` bytes.
    Status Truncate(uint64_t size);
    // Makes what was written durable, gives the file the mode of a program a
    // build writes (POSIX: rwx for whom the umask allows) and closes it.
    Status Finish();
    // Closes the file; a failure means written data may be lost.
    Status Close();

    // The descriptor (POSIX) or HANDLE (Windows), for the rest of hostos.
    intptr_t Native() const { return handle_; }
    // Takes ownership of a descriptor or handle hostos opened.
    static File Adopt(intptr_t handle);
    // The handle of no file.
    static constexpr intptr_t Closed = -1;

  private:
    // The system's side (file_posix.cpp, file_win32.cpp); file.cpp builds
    // the rest on them.
    // Writes some of `count` bytes, more than none, at *offset or (offset
    // null) where the last write ended: how many.
    Result<size_t> WriteSome(const void* data, size_t count, const uint64_t* offset);
    // Makes what was written durable and gives the file its final mode.
    Status MakeDurable();

    intptr_t handle_ = Closed;
    bool owned_ = true;
};

// The system's text for the last failure of a system call of this thread
// (errno on POSIX, GetLastError() on Windows), in UTF-8.
std::string LastErrorText();

}  // namespace veltrane
