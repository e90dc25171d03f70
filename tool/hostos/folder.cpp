// The parts of Folder and TemporaryFile that are the same on every system,
// over the system calls of folder_posix.cpp and folder_win32.cpp.
#include "tool/hostos/folder.h"

#include <random>

namespace veltrane {
namespace {

constexpr char SuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t SuffixLength = 6;

// Six letters and digits, as mkstemp puts behind a name.
std::string UniqueSuffix(std::mt19937& random) {
    std::string suffix(SuffixLength, ' ');
    for (char& c : suffix) c = SuffixAlphabet[random() % (sizeof SuffixAlphabet - 1)];
    return suffix;
}

bool IsUniqueSuffix(std::string_view text) {
    return text.size() == SuffixLength &&
           text.find_first_not_of(std::string_view(SuffixAlphabet)) == std::string_view::npos;
}

}  // namespace

std::string WindowsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    static const char* const Devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : Devices)
        if (base == device)
            return base;
    if (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
        base[3] >= '0' && base[3] <= '9')
        return base;
    return {};
}

Folder::Folder(Folder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
    other.handle_ = Closed;
}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        path_ = std::move(other.path_);
        other.handle_ = Closed;
    }
    return *this;
}

Folder::~Folder() {
    Close();
}

Status Folder::CreateFolders(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!error || std::filesystem::is_directory(path))
        return Status::Ok();
    // The deepest missing folder's own failure names the cause.
    std::filesystem::path missing = path;
    while (!missing.parent_path().empty() && missing.parent_path() != missing &&
           !std::filesystem::exists(missing.parent_path()))
        missing = missing.parent_path();
    if (!MakeFolder(missing))
        return Fail(LastErrorText());
    return Status::Ok();
}

Result<intptr_t> Folder::CreateUniquelyNamed(std::string_view stem, bool scratch,
                                             std::string* name) const {
    thread_local std::mt19937 random(NameSeed());
    for (int attempt = 0;; ++attempt) {
        *name = std::string(stem) + "-" + UniqueSuffix(random);
        bool taken = false;
        const intptr_t handle = CreateNew(*name, scratch, &taken);
        if (handle != Closed)
            return Result<intptr_t>::Ok(handle);
        if (!taken || attempt > 100)
            return Fail(LastErrorText());
    }
}

Result<TemporaryFile> Folder::CreateTemporary(std::string_view stem) const {
    // Held until the new file's removal is armed.
    InterruptsHeld held;
    for (int attempt = 0;; ++attempt) {
        std::string name;
        Result<intptr_t> created = CreateUniquelyNamed(stem, false, &name);
        if (!created)
            return Fail(created.error);
        File file = File::Adopt(*created);
        File hold = File::Adopt(Duplicate(*created));
        // Between the creation and the lock, another process's
        // RemoveAbandoned may have taken the file for a leftover and removed
        // it; a new name then.
        if (hold.IsOpen() && !MarkInUse(hold.Native(), name)) {
            if (attempt > 100)
                return Fail("every new file was removed by another process at once");
            continue;
        }
        return Result<TemporaryFile>::Ok(
            TemporaryFile(*this, name, std::move(file), std::move(hold)));
    }
}

std::vector<std::string> Folder::RemoveAbandoned(std::string_view stem) const {
    const std::string prefix = std::string(stem) + "-";
    std::vector<std::string> removed;
    for (const std::string& name : NamesStartingWith(prefix))
        if (IsUniqueSuffix(std::string_view(name).substr(prefix.size())) && RemoveIfUnheld(name))
            removed.push_back(name);
    return removed;
}

Result<File> Folder::CreateScratch() const {
    if (const intptr_t nameless = CreateNameless(); nameless != Closed)
        return Result<File>::Ok(File::Adopt(nameless));
    // Held while a scratch file has a name.
    InterruptsHeld held;
    std::string name;
    Result<intptr_t> created = CreateUniquelyNamed(".veltrane-scratch", true, &name);
    if (!created)
        return Fail(created.error);
    return Result<File>::Ok(File::Adopt(*created));
}

TemporaryFile::TemporaryFile(const Folder& folder, std::string name, File file, File hold)
    : folder_(&folder), name_(std::move(name)), file_(std::move(file)), hold_(std::move(hold)) {
    // Called under the creator's InterruptsHeld.
    removal_.Arm(folder, name_);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      file_(std::move(other.file_)),
      hold_(std::move(other.hold_)),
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
        hold_ = std::move(other.hold_);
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
    RemoveName();
    (void)hold_.Close();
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
    InterruptsHeld held;
    bool taken = false;
    if (!RenameTo(name, replace, &taken)) {
        if (taken && existed)
            *existed = true;
        Status failed = Fail(taken ? std::string("exists") : LastErrorText());
        Remove();
        return failed;
    }
    (void)hold_.Close();
    removal_.Disarm();
    done_ = true;
    return Status::Ok();
}

}  // namespace veltrane
