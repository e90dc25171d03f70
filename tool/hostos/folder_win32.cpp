// Confined folders on Windows: the folder's handle is held without delete
// sharing, so no one renames or replaces it while the tool writes into it;
// every name is one plain component below it, and a reparse point (symbolic
// link, junction) is never followed.
#include "tool/hostos/folder.h"

#include <windows.h>

#include <random>

#include "tool/hostos/file_names.h"
#include "tool/hostos/long_path_win32.h"

namespace veltrane {
namespace {

// Opens a folder for holding: readable, not deletable or renamable by
// others meanwhile; with `noFollow` a reparse point is opened itself.
HANDLE OpenFolderHandle(const std::filesystem::path& path, bool noFollow) {
    return ::CreateFileW(Win32Path(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | (noFollow ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                         nullptr);
}

DWORD AttributesOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes
                                                       : INVALID_FILE_ATTRIBUTES;
}

// Takes a temporary file's in-use lock: one byte far beyond any data the
// file will hold, so that the lock, which Windows enforces on reads and
// writes, stops none. It belongs to the file object, whichever of its
// handles stays open, and survives the file's renaming.
bool LockInUse(HANDLE handle, bool wait) {
    OVERLAPPED at{};
    at.OffsetHigh = 0x7FFFFFFF;
    return ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY),
                        0, 1, 0, &at);
}

bool AsciiStartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

}  // namespace

bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    }
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return WindowsDeviceName(name).empty();
}

void Folder::Close() {
    if (handle_ != Closed)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = Closed;
}

bool Folder::MakeFolder(const std::filesystem::path& path) {
    return ::CreateDirectoryW(Win32Path(path).c_str(), nullptr) ||
           ::GetLastError() == ERROR_ALREADY_EXISTS;
}

uint32_t Folder::NameSeed() {
    return std::random_device{}() ^ ::GetCurrentProcessId();
}

intptr_t Folder::Duplicate(intptr_t handle) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(handle),
                           ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return Closed;
    return reinterpret_cast<intptr_t>(copy);
}

bool Folder::MarkInUse(intptr_t hold, const std::string&) const {
    const HANDLE handle = reinterpret_cast<HANDLE>(hold);
    if (!LockInUse(handle, true))
        return true;
    // RemoveIfUnheld deletes through the handle it locked with: the file is
    // then pending deletion, gone once its last handle closes.
    FILE_STANDARD_INFO info{};
    return !::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) ||
           !info.DeletePending;
}

std::vector<std::string> Folder::NamesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = Win32Path(path_ / PathFromUtf8(prefix + "*"));
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        // The pattern matches short (8.3) names too.
        std::string name = Utf8Path(std::filesystem::path(found.cFileName));
        if (AsciiStartsWithNoCase(name, prefix))
            names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool Folder::RemoveIfUnheld(const std::string& name) const {
    HANDLE handle = ::CreateFileW(Win32Path(path_ / PathFromUtf8(name)).c_str(),
                                  GENERIC_READ | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD attributes = AttributesOf(handle);
    FILE_DISPOSITION_INFO dispose{TRUE};
    const bool removed =
        attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        LockInUse(handle, false) &&
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
    ::CloseHandle(handle);
    return removed;
}

Result<Folder> Folder::Open(const std::filesystem::path& path, bool create) {
    const std::filesystem::path where = path.empty() ? std::filesystem::path(".") : path;
    if (create) {
        if (Status created = CreateFolders(where); !created)
            return Fail(created.error);
    }
    HANDLE handle = OpenFolderHandle(where, false);
    if (handle == INVALID_HANDLE_VALUE)
        return Fail(LastErrorText());
    const DWORD attributes = AttributesOf(handle);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        return Fail("not a folder");
    }
    Folder folder;
    folder.handle_ = reinterpret_cast<intptr_t>(handle);
    folder.path_ = path;
    return Result<Folder>::Ok(std::move(folder));
}

Result<Folder> Folder::OpenSubfolder(const std::string& name, bool create) const {
    if (!IsPlainName(name))
        return Fail("\"" + name + "\" cannot be a folder name here");
    const std::filesystem::path path = path_ / PathFromUtf8(name);
    if (create && !::CreateDirectoryW(Win32Path(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(LastErrorText());
    HANDLE handle = OpenFolderHandle(path, true);
    if (handle == INVALID_HANDLE_VALUE)
        return Fail(LastErrorText());
    const DWORD attributes = AttributesOf(handle);
    Status refused = Status::Ok();
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        refused = Fail("is a symbolic link; not followed");
    else if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        refused = Fail("not a folder");
    if (!refused) {
        ::CloseHandle(handle);
        return Fail(refused.error);
    }
    Folder folder;
    folder.handle_ = reinterpret_cast<intptr_t>(handle);
    folder.path_ = path;
    return Result<Folder>::Ok(std::move(folder));
}

EntryKind Folder::Kind(const std::string& name) const {
    // GetFileAttributesW describes a reparse point itself, not its target.
    const DWORD attributes = ::GetFileAttributesW(Win32Path(path_ / PathFromUtf8(name)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

std::optional<FileId> Folder::IdOf(const std::string& name) const {
    // Opened to read its attributes only, the entry itself (a reparse
    // point too).
    HANDLE handle = ::CreateFileW(Win32Path(path_ / PathFromUtf8(name)).c_str(),
                                  FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto id = File::Adopt(reinterpret_cast<intptr_t>(handle)).Id();
    return id ? std::optional<FileId>(*id) : std::nullopt;
}

intptr_t Folder::CreateNew(const std::string& name, bool scratch, bool* taken) const {
    // A temporary file is shared for deletion, so that the interrupt handler
    // can remove it while it is open.
    HANDLE handle = ::CreateFileW(
        Win32Path(path_ / PathFromUtf8(name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
        scratch ? FILE_SHARE_DELETE : FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
        scratch ? FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE : FILE_ATTRIBUTE_NORMAL,
        nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return Closed;
    }
    return reinterpret_cast<intptr_t>(handle);
}

intptr_t Folder::CreateNameless() const {
    return Closed;
}

void TemporaryFile::RemoveName() {
    ::DeleteFileW(Win32Path(Path()).c_str());
}

bool TemporaryFile::RenameTo(const std::string& name, bool replace, bool* taken) {
    const std::wstring from = Win32Path(Path());
    const std::wstring to = Win32Path(folder_->Path() / PathFromUtf8(name));
    if (::MoveFileExW(from.c_str(), to.c_str(),
                      MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)))
        return true;
    const DWORD error = ::GetLastError();
    *taken = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
    return false;
}

}  // namespace veltrane
