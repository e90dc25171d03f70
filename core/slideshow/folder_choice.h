// Which data folder a saver takes when no folder has its own base name.
//
// The saver file <base>.SCR is shared by every installer whose name begins
// with "<base>." (Sea.World.exe and Sea.Shore.exe both install SEA.SCR, into
// the folders Sea.World and Sea.Shore), and each install overwrites it. An
// install writes the saver first and its data file right after it, both
// with the time of the install, so the folder whose data file is newest is
// the one of the install that wrote the running saver. Folders without a
// data file come after those with one; equal times go to the name first in
// the order of its letters, case ignored, so that the choice never depends
// on the order in which the file system lists the folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

struct FolderCandidate {
    std::string name;           // the folder's name, e.g. "Sea.World"
    bool hasDataFile = false;   // <name>\<name>.DAT exists
    uint64_t dataFileTime = 0;  // its last write, in any unit that grows with time
};

// The index of the chosen folder; nothing when there are none.
std::optional<size_t> ChooseDataFolder(const std::vector<FolderCandidate>& candidates);

}  // namespace veltrane
