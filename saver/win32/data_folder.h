// Where the installed saver finds its data: the data folder
// <Windows>\PELLIVAR\VELTRANE\<base>, where <base> is the saver's own file
// name (in its long form) up to its first dot; when no folder has that name,
// one named <base>.<anything> (the installer's name had more dots than the
// saver's), chosen as core/slideshow/folder_choice.h says. The names come
// from the naming rules (core/names/target_names.h). In it: the settings in
// <folder name>.DAT and the pictures as numbered files FILEnnnn.<extension>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrane {

struct PictureFile {
    uint32_t number;   // nnnn of FILEnnnn
    std::string name;  // FILEnnnn.EXT
    std::string path;  // full path, ANSI
};

struct DataFolder {
    std::string saverBase;  // e.g. "SEA" for SEA.SCR
    std::string folder;     // empty when no data folder was found
    std::string dataFile;   // <folder>\<folder name>.DAT
    std::vector<PictureFile> pictures;  // every numbered file, by number and name
};

// Looks for the data folder of the running saver and lists its numbered
// files. Finds nothing rather than failing.
DataFolder FindDataFolder();

}  // namespace veltrane
