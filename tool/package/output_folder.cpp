// Confined, atomic writing of extracted files.
#include "tool/package/output_folder.h"

#include <algorithm>

#include "tool/hostos/file_names.h"

namespace veltrane {

bool IsPlainComponent(const std::string& name) {
    return IsPlainName(name);
}

Result<OutputFolder> OutputFolder::Open(const std::filesystem::path& path) {
    auto folder = Folder::Open(path, true);
    if (!folder)
        return Fail(Utf8Path(path) + ": cannot create or open the folder: " + folder.error);
    OutputFolder output;
    output.folder_ = std::move(*folder);
    return Result<OutputFolder>::Ok(std::move(output));
}

Result<OutputFolder> OutputFolder::Subfolder(const std::string& name) const {
    std::string where = Utf8Path(Path() / PathFromUtf8(name));
    if (!IsPlainComponent(name))
        return Fail(where + ": \"" + name + "\" cannot be a folder name here");
    auto folder = folder_.OpenSubfolder(name, true);
    if (!folder)
        return Fail(where + ": " +
                    (folder.error.starts_with("is a ") ? folder.error
                                                       : "cannot create folder: " + folder.error));
    OutputFolder output;
    output.folder_ = std::move(*folder);
    output.kept_ = kept_;
    return Result<OutputFolder>::Ok(std::move(output));
}

bool OutputFolder::Has(const std::string& name) const {
    return folder_.Kind(name) != EntryKind::Missing;
}

Status OutputFolder::WriteFile(const std::string& name, bool overwrite,
                               const std::function<Status(File& file)>& fill,
                               bool* existed) const {
    if (existed)
        *existed = false;
    std::string where = Utf8Path(Path() / PathFromUtf8(name));
    if (!IsPlainComponent(name))
        return Fail(where + ": \"" + name + "\" cannot be a file name here");
    const EntryKind kind = folder_.Kind(name);
    if (kind == EntryKind::Folder)
        return Fail(where + ": is a folder; not replaced");
    bool isKept = false;
    if (kind == EntryKind::File) {
        const std::optional<FileId> id = folder_.IdOf(name);
        isKept = std::find(kept_.begin(), kept_.end(), id) != kept_.end();
    }
    if (kind != EntryKind::Missing && (!overwrite || isKept)) {
        if (existed)
            *existed = !overwrite;
        return Fail(where + (isKept ? ": is the installer being read; not replaced"
                                    : ": exists; use --overwrite to replace it"));
    }

    // An interrupted extraction leaves no temporary file.
    auto temp = folder_.CreateTemporary("." + name.substr(0, 200) + ".veltrane");
    if (!temp)
        return Fail(where + ": cannot create: " + temp.error);
    if (Status filled = fill(temp->Content()); !filled)
        return filled;
    if (Status closed = temp->Content().Close(); !closed)
        return Fail(where + ": cannot write: " + closed.error);
    bool taken = false;
    if (Status committed = temp->Commit(name, overwrite, &taken); !committed) {
        if (taken && existed)
            *existed = true;
        return Fail(where + ": " +
                    (taken ? std::string("exists; use --overwrite to replace it")
                           : "cannot create: " + committed.error));
    }
    return Status::Ok();
}

}  // namespace veltrane
