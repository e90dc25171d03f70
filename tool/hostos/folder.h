// A folder that the tool writes into without ever leaving it, and the
// temporary files through which every output appears atomically.
//
// A Folder is held open while it is used: on POSIX every name is opened
// relative to the folder's descriptor (openat and friends) without following
// symbolic links; on Windows the folder's handle is held without delete
// sharing, so the folder cannot be renamed or replaced underneath, and
// every name is one plain component below it, never a reparse point
// (symbolic link or junction). folder_posix.cpp and folder_win32.cpp hold
// the system's side of the two, folder.cpp the rest.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/hostos/file.h"
#include "tool/hostos/file_names.h"
#include "tool/hostos/interrupt_cleanup.h"
#include "tool/support/result.h"

namespace veltrane {

enum class EntryKind {
    Missing,  // no entry of that name
    File,     // a regular file
    Folder,
    Link,   // a symbolic link (or on Windows any reparse point), not followed
    Other,  // a device, socket, pipe
};

class TemporaryFile;

class Folder {
  public:
    Folder() = default;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Opens the folder at `path`, with `create` creating it and its parents
    // when missing. The path is the user's choice and may pass through
    // symbolic links. Fails with the system's text for the cause, or "not a
    // folder".
    static Result<Folder> Open(const std::filesystem::path& path, bool create);

    // Opens the subfolder `name`, with `create` creating it when missing.
    // Fails when `name` is not a plain name (IsPlainName), is a symbolic
    // link ("is a symbolic link; not followed") or is no folder.
    Result<Folder> OpenSubfolder(const std::string& name, bool create) const;

    // What the entry `name` is, not following a link.
    EntryKind Kind(const std::string& name) const;
    // Which file the entry `name` is, not following a link; nullopt when
    // there is none or the system does not say.
    std::optional<FileId> IdOf(const std::string& name) const;

    // Creates a new file of a name made from `stem` that no entry has, for
    // writing; removed when the returned object goes without Commit, and
    // when SIGINT, SIGTERM or SIGHUP (Ctrl-C, Ctrl-Break or the console
    // closing on Windows) ends the process while it lives. The file is
    // locked as in use from its creation until it is renamed into place or
    // removed (flock on POSIX, a byte-range lock far beyond its data on
    // Windows), so that only the temporary files of a process that was
    // killed can be locked by another.
    Result<TemporaryFile> CreateTemporary(std::string_view stem) const;

    // Removes what a process killed while it wrote a temporary file of
    // `stem` left behind: the files named as CreateTemporary names them
    // whose in-use lock can be taken. One a running process holds is left
    // alone. Returns the names removed.
    std::vector<std::string> RemoveAbandoned(std::string_view stem) const;

    // Creates a file without a name, for scratch data: it is gone when
    // closed, however the process ends.
    Result<File> CreateScratch() const;

    // The folder's path as it was opened, for messages.
    const std::filesystem::path& Path() const { return path_; }
    intptr_t Native() const { return handle_; }

  private:
    // The system's side (folder_posix.cpp, folder_win32.cpp); folder.cpp
    // builds the rest on them.
    void Close();
    // Creates the one folder `path` (its parent exists); an existing one is
    // success.
    static bool MakeFolder(const std::filesystem::path& path);
    // Creates the new file `name` in this folder for reading and writing: a
    // scratch file is gone once closed, any other can be removed while open.
    // File::Closed on failure, with *taken telling whether the name was
    // taken; LastErrorText() then says why.
    intptr_t CreateNew(const std::string& name, bool scratch, bool* taken) const;
    // A file without a name in this folder where the system makes one,
    // else File::Closed.
    intptr_t CreateNameless() const;
    // A seed for the names of temporary files, different in every process.
    static uint32_t NameSeed();
    // A second handle on the open file `handle`, which keeps it and its
    // locks open when the first is closed; File::Closed on failure.
    static intptr_t Duplicate(intptr_t handle);
    // Takes the in-use lock of the new temporary file `name` through `hold`,
    // waiting while another process's RemoveAbandoned holds it. False when
    // that process removed the file meanwhile; true when it is locked, or
    // when the system has no such locks (then nothing removes it either).
    bool MarkInUse(intptr_t hold, const std::string& name) const;
    // The names of this folder's entries that begin with `prefix` (on
    // Windows compared as Windows compares names).
    std::vector<std::string> NamesStartingWith(const std::string& prefix) const;
    // Removes the regular file `name` when its in-use lock can be taken,
    // holding the lock while it removes it; false when it is held, is no
    // regular file or cannot be removed.
    bool RemoveIfUnheld(const std::string& name) const;

    // Creates `path` and its missing parents; on failure the deepest
    // missing folder's own error.
    static Status CreateFolders(const std::filesystem::path& path);
    // Creates a new file of a name made from `stem`: its handle, and its
    // name in *name.
    Result<intptr_t> CreateUniquelyNamed(std::string_view stem, bool scratch,
                                         std::string* name) const;

    static constexpr intptr_t Closed = File::Closed;
    intptr_t handle_ = Closed;
    std::filesystem::path path_;
};

// A file being written under a temporary name in a folder: renamed to its
// real name by Commit, removed otherwise (see Folder::CreateTemporary).
class TemporaryFile {
  public:
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    File& Content() { return file_; }
    // The temporary file's name in its folder and its path, for messages and
    // for reading it back.
    const std::string& Name() const { return name_; }
    std::filesystem::path Path() const { return folder_->Path() / PathFromUtf8(name_); }

    // Closes the file (when still open) and renames it to `name` in the
    // folder. With `replace` an existing file of that name (or a symbolic
    // link, which is replaced, not followed) is replaced atomically; without
    // it an existing entry is left alone and the call fails with *existed
    // set. Fails with the system's text for the cause; the temporary file is
    // then removed.
    Status Commit(const std::string& name, bool replace, bool* existed = nullptr);

  private:
    friend class Folder;
    TemporaryFile(const Folder& folder, std::string name, File file, File hold);
    void Remove();
    // The system's side: removes the file by its name; renames it to `name`
    // (false on failure, with *taken when an entry of that name exists and
    // LastErrorText() saying why).
    void RemoveName();
    bool RenameTo(const std::string& name, bool replace, bool* taken);

    const Folder* folder_;
    std::string name_;
    File file_;
    File hold_;  // holds the in-use lock until the name is renamed or removed
    bool done_ = false;
    RemoveOnInterrupt removal_;
};

// True when `name` can be created as one entry of a folder on this system:
// not empty, not "." or "..", no separator and no zero byte; on Windows also
// none of the characters Windows refuses (: * ? " < > | and controls), no
// trailing dot or space, and no device name (CON, NUL, COM1 ...), which
// would write to the device.
bool IsPlainName(std::string_view name);

// The Windows device `name` opens whatever folder it is in ("CON" for
// "con.txt": the part before the first dot decides, trailing spaces
// dropped), upper-cased; empty when it is no device name. The same on
// every system, for the checks of names meant for Windows.
std::string WindowsDeviceName(std::string_view name);

}  // namespace veltrane
