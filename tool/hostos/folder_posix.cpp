// Confined folders over POSIX: every name opened relative to the folder's
// descriptor, without following symbolic links.
#include "tool/hostos/folder.h"

#include <fcntl.h>
#include <stdio.h>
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
