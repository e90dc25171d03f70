// Finding the saver's data folder.
#include "saver/win32/data_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/names/target_names.h"
#include "core/slideshow/folder_choice.h"
#include "core/slideshow/picture_order.h"

namespace veltrane {
namespace {

bool IsDirectory(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The saver's file name up to its first dot. The system starts the saver by
// the path it was registered with, which may be the short 8.3 form
// (SOMMER~1.SCR for SOMMERFERIEN.SCR), and the module name keeps that form;
// the long form is the name the data folder and the user's settings go by.
std::string SaverBase() {
    char module[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string path(module, length < MAX_PATH ? length : 0);
    if (!path.empty()) {
        char longPath[MAX_PATH];
        DWORD longLength = GetLongPathNameA(path.c_str(), longPath, MAX_PATH);
        if (longLength > 0 && longLength < MAX_PATH)
            path.assign(longPath, longLength);
    }
    char base[NamePathSize];
    return MakeSaverBase(path.c_str(), base) ? base : "";
}

// The data file of a data folder; empty when its path would not fit.
std::string DataFilePath(const std::string& folder) {
    char path[NamePathSize];
    if (folder.size() >= NamePathSize)
        return "";
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return MakeDataFilePath(path) ? path : "";
}

// A folder that may be the data folder, with its data file's time.
FolderCandidate Candidate(const std::string& parent, const std::string& name) {
    FolderCandidate candidate;
    candidate.name = name;
    WIN32_FILE_ATTRIBUTE_DATA file;
    std::string dataFile = DataFilePath(parent + name);
    if (!dataFile.empty() && GetFileAttributesExA(dataFile.c_str(), GetFileExInfoStandard, &file) &&
        !(file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        candidate.hasDataFile = true;
        candidate.dataFileTime =
            static_cast<uint64_t>(file.ftLastWriteTime.dwHighDateTime) << 32 |
            file.ftLastWriteTime.dwLowDateTime;
    }
    return candidate;
}

}  // namespace

DataFolder FindDataFolder() {
    DataFolder data;
    data.saverBase = SaverBase();
    char folders[NamePathSize];
    UINT length = GetWindowsDirectoryA(folders, NamePathSize);
    if (length == 0 || length >= NamePathSize || !MakeDataFolderParent(folders))
        return data;
    std::string parent = std::string(folders) + "\\";

    std::string folderName;
    if (!data.saverBase.empty() && IsDirectory(parent + data.saverBase)) {
        folderName = data.saverBase;
    } else {
        std::vector<FolderCandidate> candidates;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((parent + data.saverBase + ".*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::string name = found.cFileName;
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." &&
                    name != "..")
                    candidates.push_back(Candidate(parent, name));
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        if (auto chosen = ChooseDataFolder(candidates))
            folderName = candidates[*chosen].name;
    }
    if (folderName.empty())
        return data;
    data.folder = parent + folderName;
    data.dataFile = DataFilePath(data.folder);

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((data.folder + "\\FILE*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            if (auto number = NumberedFileNumber(found.cFileName))
                data.pictures.push_back(
                    {*number, found.cFileName, data.folder + "\\" + found.cFileName});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(data.pictures.begin(), data.pictures.end(),
              [](const PictureFile& a, const PictureFile& b) {
                  return a.number != b.number ? a.number < b.number : a.name < b.name;
              });
    return data;
}

}  // namespace veltrane
