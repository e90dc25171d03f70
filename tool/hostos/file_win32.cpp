// Open files over Win32 file handles.
#include "tool/hostos/file.h"

#include <windows.h>

#include <algorithm>

namespace veltrane {
namespace {

HANDLE Handle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

std::string LastErrorText() {
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out;
    if (length != 0) {
        int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
        out.resize(static_cast<size_t>(bytes));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), bytes,
                              nullptr, nullptr);
        ::LocalFree(text);
    }
    // The system's texts end in ".\r\n"; the tool's messages go on after them.
    while (!out.empty() &&
           (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty())
        out = "Windows error " + std::to_string(code);
    return out;
}

Result<File> File::OpenForReading(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Fail(OpenFault::NotRegular, "a folder");
    // Others may go on writing, renaming or removing the file.
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return Fail(OpenFault::System, LastErrorText());
    File file = Adopt(reinterpret_cast<intptr_t>(handle));
    // A device name (CON, NUL, COM1) or a pipe opens as no file on disk.
    switch (::GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return Result<File>::Ok(std::move(file));
        case FILE_TYPE_PIPE:
            return Fail(OpenFault::NotRegular, "a pipe");
        default:
            return Fail(OpenFault::NotRegular, "a device");
    }
}

File File::StandardOutput() {
    File file;
    // Written with WriteFile, past the C runtime's text mode.
    file.handle_ = reinterpret_cast<intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
    file.owned_ = false;
    return file;
}

Result<FileId> File::Id() const {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(handle_), &info))
        return Fail(LastErrorText());
    return Result<FileId>::Ok(
        FileId{info.dwVolumeSerialNumber,
               (uint64_t{info.nFileIndexHigh} << 32) | uint64_t{info.nFileIndexLow}});
}

Result<bool> File::IsRegular() const {
    if (::GetFileType(Handle(handle_)) != FILE_TYPE_DISK)
        return Result<bool>::Ok(false);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(Handle(handle_), &info))
        return Fail(LastErrorText());
    return Result<bool>::Ok((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
}

Result<uint64_t> File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(handle_), &size))
        return Fail(LastErrorText());
    return Result<uint64_t>::Ok(static_cast<uint64_t>(size.QuadPart));
}

Result<size_t> File::ReadAt(uint64_t offset, void* buffer, size_t count) const {
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, 1u << 24));
    if (!::ReadFile(Handle(handle_), buffer, want, &read, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return Result<size_t>::Ok(0);
        return Fail(LastErrorText());
    }
    return Result<size_t>::Ok(read);
}

Result<size_t> File::WriteSome(const void* data, size_t count, const uint64_t* offset) {
    OVERLAPPED at = At(offset ? *offset : 0);
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(count, 1u << 24));
    if (!::WriteFile(Handle(handle_), data, want, &written, offset ? &at : nullptr))
        return Fail(LastErrorText());
    if (written == 0)
        return Fail("nothing written");
    return Result<size_t>::Ok(written);
}

Status File::Truncate(uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(Handle(handle_), FileEndOfFileInfo, &end, sizeof end))
        return Fail(LastErrorText());
    return Status::Ok();
}

Status File::MakeDurable() {
    // Windows has no execute bit: a program is one by its name.
    if (!::FlushFileBuffers(Handle(handle_)))
        return Fail(LastErrorText());
    return Status::Ok();
}

Status File::Close() {
    if (handle_ == Closed)
        return Status::Ok();
    HANDLE handle = Handle(handle_);
    handle_ = Closed;
    if (owned_ && !::CloseHandle(handle))
        return Fail(LastErrorText());
    return Status::Ok();
}

}  // namespace veltrane
