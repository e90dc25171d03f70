// The names the installer gives each catalogue entry, for listing,
// extracting and checking on the host: the installer's own naming rules
// (names/target_names.h) fed with the installer's path in the form the
// installer would see as its module path.
//
//   module path "C:\Inst\Sea.World.exe", firstFileNumber 9:
//   entry 0  saver file     SEA.SCR                 file name cut at its first
//                                                   '.', upper-cased, ".SCR"
//   entry 1  data file      Sea.World/Sea.World.DAT folder base: the path cut
//                                                   at its last '.', then its
//                                                   last component
//   entry n  numbered file  Sea.World/FILE0009.TMP  number n + 9 - 2, at least
//                                                   4 digits, then the extension
//
// Names and paths come back as UTF-8, the extension (Windows-1252 in the
// catalogue) converted; the module path is taken as the host spells it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/payload/payload_format.h"

namespace veltrane {

enum class EntryRole { Saver, DataFile, NumberedFile };

EntryRole RoleOfEntry(uint32_t index);
const char* RoleName(EntryRole role);  // "saver", "data file", "numbered file"

// The module path the installer would have at `installer`: the full path,
// normalised, with backslashes between its components, so that a '.' in a
// folder name counts as it does on Windows.
std::string ModulePathOf(const std::filesystem::path& installer);

// Upper-cases the ASCII letters a-z only, leaving every other byte.
std::string UpperAscii(std::string_view text);

// "SEA.SCR" for "C:\Inst\Sea.World.exe"; ".SCR" for "C:\Inst\.x.exe".
std::string SaverFileName(std::string_view modulePath);

// "Sea.World" for "C:\Inst\Sea.World.exe"; "My" for "C:\My.Dir\setup"; a
// path without a '.' gives its last component whole.
std::string FolderBase(std::string_view modulePath);

// The number of the entry at `index` (2 or more): index + firstFileNumber - 2.
uint32_t FileNumber(uint32_t index, uint16_t firstFileNumber);

// Decimal, left-padded with '0' to 4 digits; longer numbers whole.
std::string NumberText(uint32_t number);

// The entry's extension field up to its first zero byte, as bytes.
std::string ExtensionText(const PayloadEntry& entry);

// The file name of the entry at `index`, without its folder: the saver file
// name, the data file name, or FILEnnnn plus the extension.
std::string EntryFileName(std::string_view modulePath, uint32_t index, uint16_t firstFileNumber,
                          const PayloadEntry& entry);

// The entry's path relative to the folder the saver goes to: the saver's file
// name, or the folder base, '/', and the file name.
std::string EntryRelativePath(std::string_view modulePath, uint32_t index,
                              uint16_t firstFileNumber, const PayloadEntry& entry);

// The full paths the installer writes under `windowsDirectory` (as the
// system would report it, "C:\WINDOWS"): the data folder, and the target of
// the entry at `index`. nullopt when the path passes 259 characters, which
// the installer refuses to write.
std::optional<std::string> DataFolderWindowsPath(std::string_view modulePath,
                                                 std::string_view windowsDirectory);
std::optional<std::string> EntryWindowsPath(std::string_view modulePath,
                                            std::string_view windowsDirectory, uint32_t index,
                                            uint16_t firstFileNumber, const PayloadEntry& entry);

}  // namespace veltrane
