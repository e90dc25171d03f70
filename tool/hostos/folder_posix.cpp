// Confined folders over POSIX: every name opened relative to the folder's
// descriptor, without following symbolic links.
#include "tool/hostos/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace veltrane {
namespace {

// Renames without replacing an existing entry. Falls back to a hard link
// and unlink on file systems that lack the no-replace rename.
int RenameNoReplace(int dir, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
#endif
    if (::linkat(dir, from, dir, to, 0) != 0)
        return -1;
    ::unlinkat(dir, from, 0);
    return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

void Folder::Close() {
    if (handle_ != Closed)
        ::close(static_cast<int>(handle_));
    handle_ = Closed;
}

bool Folder::MakeFolder(const std::filesystem::path& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

uint32_t Folder::NameSeed() {
    return std::random_device{}();
}

intptr_t Folder::Duplicate(intptr_t handle) {
    return ::fcntl(static_cast<int>(handle), F_DUPFD_CLOEXEC, 0);
}

bool Folder::MarkInUse(intptr_t hold, const std::string& name) const {
    // flock belongs to the open file description, which the duplicate
    // shares with the descriptor written through: closing that one keeps it.
    const int fd = static_cast<int>(hold);
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return true;
    // Removed for certain only when the name is gone or names another file.
    struct stat mine {}, named {};
    if (::fstat(fd, &mine) != 0)
        return true;
    if (::fstatat(static_cast<int>(handle_), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    return mine.st_nlink > 0 && SameFile(mine, named);
}

std::vector<std::string> Folder::NamesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    // A descriptor of its own: readdir moves the offset it shares with dups.
    const int fd = ::openat(static_cast<int>(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing))
        if (std::string_view(entry->d_name).starts_with(prefix))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    return names;
}

bool Folder::RemoveIfUnheld(const std::string& name) const {
    const int dir = static_cast<int>(handle_);
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {}, named {};
    const bool removed = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         SameFile(opened, named) && ::unlinkat(dir, name.c_str(), 0) == 0;
    ::close(fd);
    return removed;
}

Result<Folder> Folder::Open(const std::filesystem::path& path, bool create) {
    if (create) {
        if (Status created = CreateFolders(path); !created)
            return Fail(created.error);
    }
    int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Fail(errno == ENOTDIR ? std::string("not a folder") : LastErrorText());
    Folder folder;
    folder.handle_ = fd;
    folder.path_ = path;
    return Result<Folder>::Ok(std::move(folder));
}

Result<Folder> Folder::OpenSubfolder(const std::string& name, bool create) const {
    if (!IsPlainName(name))
        return Fail("\"" + name + "\" cannot be a folder name here");
    const int dir = static_cast<int>(handle_);
    if (create && ::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST)
        return Fail(LastErrorText());
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::string cause = LastErrorText();
        if (Kind(name) == EntryKind::Link)
            return Fail("is a symbolic link; not followed");
        return Fail(cause);
    }
    Folder folder;
    folder.handle_ = fd;
    folder.path_ = path_ / name;
    return Result<Folder>::Ok(std::move(folder));
}

EntryKind Folder::Kind(const std::string& name) const {
    struct stat info {};
    if (::fstatat(static_cast<int>(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Missing;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

std::optional<FileId> Folder::IdOf(const std::string& name) const {
    struct stat info {};
    if (::fstatat(static_cast<int>(handle_), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileId{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

intptr_t Folder::CreateNew(const std::string& name, bool scratch, bool* taken) const {
    const int dir = static_cast<int>(handle_);
    int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      scratch ? 0600 : 0666);
    if (fd < 0) {
        *taken = errno == EEXIST;
        return Closed;
    }
    if (scratch)
        ::unlinkat(dir, name.c_str(), 0);
    return fd;
}

intptr_t Folder::CreateNameless() const {
#ifdef O_TMPFILE
    int nameless = ::openat(static_cast<int>(handle_), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nameless >= 0)
        return nameless;
#endif
    return Closed;
}

void TemporaryFile::RemoveName() {
    ::unlinkat(static_cast<int>(folder_->Native()), name_.c_str(), 0);
}

bool TemporaryFile::RenameTo(const std::string& name, bool replace, bool* taken) {
    const int dir = static_cast<int>(folder_->Native());
    int renamed = replace ? ::renameat(dir, name_.c_str(), dir, name.c_str())
                          : RenameNoReplace(dir, name_.c_str(), name.c_str());
    *taken = renamed != 0 && errno == EEXIST;
    return renamed == 0;
}

}  // namespace veltrane
