// The cases of the installer's naming rules, shared by every use of them:
// the rules themselves (tests/names), the stub over the simulated system
// (tests/app) and the tool on the host (tests/package) must all give these
// names.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstring>
#include <string>

namespace naming {

// The names of one installer under one Windows directory. A null path is
// one the rules refuse because it passes 259 characters.
struct InstallerCase {
    const char* modulePath;
    const char* windowsDirectory;
    const char* saverFileName;
    const char* saverTarget;
    const char* dataFolder;
    const char* dataFile;
    const char* display;  // the data folder's last level in the finish message
};

inline const std::string LongBase(113, 'b');
inline const std::string LongModulePath = "C:\\I\\" + LongBase + ".exe";
inline const std::string LongSaverFileName = std::string(113, 'B') + ".SCR";
inline const std::string LongSaverTarget = "C:\\WINDOWS\\" + LongSaverFileName;
inline const std::string LongDataFolder = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\" + LongBase;
inline const std::string LongDisplay = "\\" + std::string(113, 'B');
inline const std::string LongWindowsDirectory = "C:\\" + std::string(240, 'w');
inline const std::string ShortBase(20, 's');
inline const std::string ShortModulePath = "C:\\I\\" + ShortBase + ".exe";
inline const std::string ShortSaverFileName = std::string(20, 'S') + ".SCR";
inline const std::string ShortDisplay = "\\" + std::string(20, 'S');

inline const InstallerCase InstallerCases[] = {
    {"C:\\Inst\\setup.exe", "C:\\WINDOWS", "SETUP.SCR", "C:\\WINDOWS\\SETUP.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\setup.DAT",
     "\\SETUP"},
    {"D:\\Downloads\\Sea.World.exe", "C:\\WINDOWS", "SEA.SCR", "C:\\WINDOWS\\SEA.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World\\Sea.World.DAT", "\\SEA.WORLD"},
    // A dot in a folder of the module path changes nothing when the file
    // name has one.
    {"C:\\My.Files\\setup.exe", "C:\\WINDOWS", "SETUP.SCR", "C:\\WINDOWS\\SETUP.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\setup.DAT",
     "\\SETUP"},
    {"C:\\Inst\\.x.exe", "C:\\WINDOWS", ".SCR", "C:\\WINDOWS\\.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\.x", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\.x\\.x.DAT", "\\.X"},
    // A root directory gets no second backslash.
    {"C:\\Inst\\setup.exe", "C:\\", "SETUP.SCR", "C:\\SETUP.SCR", "C:\\PELLIVAR\\VELTRANE\\setup",
     "C:\\PELLIVAR\\VELTRANE\\setup\\setup.DAT", "\\SETUP"},
    // The Windows directory is upper-cased in the saver's path only.
    {"C:\\Inst\\setup.exe", "C:\\Windows", "SETUP.SCR", "C:\\WINDOWS\\SETUP.SCR",
     "C:\\Windows\\PELLIVAR\\VELTRANE\\setup", "C:\\Windows\\PELLIVAR\\VELTRANE\\setup\\setup.DAT",
     "\\SETUP"},
    // Only a to z are upper-cased.
    {"C:\\Inst\\Sch\xF6n.exe", "C:\\WINDOWS", "SCH\xF6N.SCR", "C:\\WINDOWS\\SCH\xF6N.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sch\xF6n",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sch\xF6n\\Sch\xF6n.DAT", "\\SCH\xF6N"},
    // Without an extension the cut at the last '.' falls into the folder.
    {"C:\\My.Dir\\setup", "C:\\WINDOWS", "SETUP.SCR", "C:\\WINDOWS\\SETUP.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\My", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\My\\My.DAT", "\\MY"},
    // No '.' anywhere: the whole file name is the base.
    {"C:\\Inst\\setup", "C:\\WINDOWS", "SETUP.SCR", "C:\\WINDOWS\\SETUP.SCR",
     "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup", "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\setup.DAT",
     "\\SETUP"},
    // A folder base of 113 characters: the data file's path, which holds it
    // twice, passes 259 characters while the data folder still fits.
    {LongModulePath.c_str(), "C:\\WINDOWS", LongSaverFileName.c_str(), LongSaverTarget.c_str(),
     LongDataFolder.c_str(), nullptr, LongDisplay.c_str()},
    // A Windows directory of 243 characters leaves no room for the saver's
    // path or the data folder.
    {ShortModulePath.c_str(), LongWindowsDirectory.c_str(), ShortSaverFileName.c_str(), nullptr,
     nullptr, nullptr, ShortDisplay.c_str()},
};

// The name of a numbered file, for installer C:\Inst\setup.exe.
struct NumberedCase {
    uint32_t index;
    uint16_t firstFileNumber;
    uint8_t extension[4];
    const char* name;
};

inline const NumberedCase NumberedCases[] = {
    {2, 9, {'.', 'T', 'M', 'P'}, "FILE0009.TMP"}, {3, 9, {'.', 'T', 'M', 'P'}, "FILE0010.TMP"},
    {4, 9, {'.', 'T', 'M', 'P'}, "FILE0011.TMP"}, {2, 0, {'.', 'B', 'M', 'P'}, "FILE0000.BMP"},
    {2, 9998, {0, 0, 0, 0}, "FILE9998"},          {3, 9998, {0, 0, 0, 0}, "FILE9999"},
    {4, 9998, {0, 0, 0, 0}, "FILE10000"},         {6, 9998, {0, 0, 0, 0}, "FILE10002"},
    {2, 65535, {0, 0, 0, 0}, "FILE65535"},        {3, 65535, {0, 0, 0, 0}, "FILE65536"},
    {2, 9, {'.', 'T', 'M', 0}, "FILE0009.TM"},    {2, 9, {'.', 'T', 0, 'X'}, "FILE0009.T"},
    {2, 9, {'A', 'B', 'C', 'D'}, "FILE0009ABCD"},
};

inline const char NumberedModulePath[] = "C:\\Inst\\setup.exe";
inline const char NumberedFolder[] = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\";

// Checks a rule's result: the expected text, or a refusal (null) that left
// the buffer terminated within its 260 bytes.
inline void ExpectNamed(int fits, const char* buffer, const char* expected) {
    if (expected == nullptr) {
        EXPECT_EQ(fits, 0);
        EXPECT_LE(std::strlen(buffer), 259u);
    } else {
        EXPECT_EQ(fits, 1);
        EXPECT_STREQ(buffer, expected);
    }
}

}  // namespace naming
