// Confined folders over POSIX: every name opened relative to the folder's
// descriptor, without following symbolic links.
#include "hostos/folder.h"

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

// Six letters and digits, as mkstemp puts behind a name.
std::string UniqueSuffix() {
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string suffix(6, ' ');
    for (char& c : suffix) c = Alphabet[random() % (sizeof Alphabet - 1)];
    return suffix;
}

}  // namespace

bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = Closed;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != Closed)
            ::close(static_cast<int>(handle_));
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = Closed;
    }
    return *this;
}

Folder::~Folder() {
    if (handle_ != Closed)
        ::close(static_cast<int>(handle_));
}

Result<Folder> Folder::Open(const std::filesystem::path& path, bool create) {
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // A failure shows when the folder is opened, with its cause: the
        // deepest missing folder's own error is the telling one.
        if (error && !std::filesystem::is_directory(path)) {
            std::filesystem::path missing = path;
            while (!missing.parent_path().empty() && missing.parent_path() != missing &&
                   !std::filesystem::exists(missing.parent_path()))
                missing = missing.parent_path();
            if (::mkdir(missing.c_str(), 0777) != 0 && errno != EEXIST)
                return Fail(LastErrorText());
        }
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

Result<TemporaryFile> Folder::CreateTemporary(std::string_view stem) const {
    for (int attempt = 0;; ++attempt) {
        std::string name = std::string(stem) + "-" + UniqueSuffix();
        InterruptsHeld held;
        int fd = ::openat(static_cast<int>(handle_), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return Result<TemporaryFile>::Ok(TemporaryFile(*this, name, File::Adopt(fd)));
        if (errno != EEXIST || attempt > 100)
            return Fail(LastErrorText());
    }
}

Result<File> Folder::CreateScratch() const {
    const int dir = static_cast<int>(handle_);
#ifdef O_TMPFILE
    int nameless = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nameless >= 0)
        return Result<File>::Ok(File::Adopt(nameless));
#endif
    for (int attempt = 0;; ++attempt) {
        std::string name = ".veltrane-scratch-" + UniqueSuffix();
        InterruptsHeld held;
        int fd =
            ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::unlinkat(dir, name.c_str(), 0);
            return Result<File>::Ok(File::Adopt(fd));
        }
        if (errno != EEXIST || attempt > 100)
            return Fail(LastErrorText());
    }
}

TemporaryFile::TemporaryFile(const Folder& folder, std::string name, File file)
    : folder_(&folder), name_(std::move(name)), file_(std::move(file)) {
    // Called under the creator's InterruptsHeld.
    removal_.Arm(folder, name_);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      done_(other.done_),
      removal_(std::move(other.removal_)) {
    other.done_ = true;
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Remove();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        file_ = std::move(other.file_);
        done_ = other.done_;
        removal_.Take(other.removal_);
        other.done_ = true;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() {
    Remove();
}

void TemporaryFile::Remove() {
    if (done_)
        return;
    (void)file_.Close();
    ::unlinkat(static_cast<int>(folder_->Native()), name_.c_str(), 0);
    removal_.Disarm();
    done_ = true;
}

Status TemporaryFile::Commit(const std::string& name, bool replace, bool* existed) {
    if (existed)
        *existed = false;
    if (Status closed = file_.Close(); !closed) {
        Remove();
        return closed;
    }
    const int dir = static_cast<int>(folder_->Native());
    InterruptsHeld held;
    int renamed = replace ? ::renameat(dir, name_.c_str(), dir, name.c_str())
                          : RenameNoReplace(dir, name_.c_str(), name.c_str());
    if (renamed != 0) {
        if (errno == EEXIST && existed)
            *existed = true;
        Status failed = Fail(errno == EEXIST ? std::string("exists") : LastErrorText());
        Remove();
        return failed;
    }
    removal_.Disarm();
    done_ = true;
    return Status::Ok();
}

}  // namespace veltrane
