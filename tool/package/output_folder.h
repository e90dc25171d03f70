// A folder that extraction writes into without ever leaving it: every name
// is one plain path component, opened within the folder held open
// (hostos/folder.h) without following symbolic links, and every file
// appears atomically under its name (written to a temporary name, then
// renamed).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tool/hostos/file.h"
#include "tool/hostos/folder.h"
#include "tool/support/result.h"

namespace veltrane {

class OutputFolder {
  public:
    // Opens the folder at `path`, creating it and its parents when missing.
    // The path itself is the user's choice and may pass through symbolic links.
    static Result<OutputFolder> Open(const std::filesystem::path& path);

    // Opens the subfolder `name`, creating it when missing. Fails when `name`
    // is not one plain component, or is a symbolic link or not a folder.
    Result<OutputFolder> Subfolder(const std::string& name) const;

    // Writes the file `name`: `fill` gets the open file and writes the
    // content, returning an empty Status or the message of a failure. The file
    // appears under its name only when `fill` succeeded. Without `overwrite`
    // an existing entry of that name is left alone and the call fails; with
    // it, an existing file (or a symbolic link, which is replaced, not
    // followed) is replaced atomically. A folder is never replaced, nor a
    // file kept (Keep), which counts as existing without `overwrite`.
    // *existed (when given) is set when the name was taken and so nothing
    // was written without `overwrite`: the caller can tell that refusal from
    // a failure to write.
    Status WriteFile(const std::string& name, bool overwrite,
                     const std::function<Status(File& file)>& fill,
                     bool* existed = nullptr) const;

    // True when the folder has an entry of this name, of any kind.
    bool Has(const std::string& name) const;

    // The folder's path for messages.
    const std::filesystem::path& Path() const { return folder_.Path(); }

    // Never writes over the file `id` (the installer being read), under any
    // name, here and in the subfolders opened from here.
    void Keep(const FileId& id) { kept_.push_back(id); }

  private:
    Folder folder_;
    std::vector<FileId> kept_;
};

// True when `name` can be created as one entry of a folder
// (IsPlainName).
bool IsPlainComponent(const std::string& name);

}  // namespace veltrane
