// The naming rules over plain strings, with the cases every use shares.
#include "core/names/target_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "naming_cases.h"

namespace {

std::vector<std::string> levelsReached;

void NoteLevel(const char* path) {
    levelsReached.push_back(path);
}

using naming::ExpectNamed;

TEST(NamingRules, NamesFollowTheInstallersPath) {
    for (const naming::InstallerCase& c : naming::InstallerCases) {
        SCOPED_TRACE(c.modulePath);
        char name[NamePathSize];
        ExpectNamed(MakeSaverFileName(c.modulePath, name), name, c.saverFileName);
        char path[NamePathSize];
        std::strcpy(path, c.windowsDirectory);
        ExpectNamed(MakeSaverTargetPath(path, name), path, c.saverTarget);
        std::strcpy(path, c.windowsDirectory);
        int folder = MakeDataFolderPath(path, c.modulePath, PassFolderLevel);
        ExpectNamed(folder, path, c.dataFolder);
        if (folder) {
            const uint8_t extension[4] = {'.', 'X', 0, 0};
            ExpectNamed(MakeTargetPath(1, 9, extension, c.modulePath, path), path, c.dataFile);
        }
        char display[NamePathSize];
        ExpectNamed(MakeFolderDisplayName(c.modulePath, display, NamePathSize), display, c.display);
    }
}

TEST(NamingRules, EachLevelOfTheDataFolderIsReportedAsItIsReached) {
    levelsReached.clear();
    char path[NamePathSize] = "C:\\WINDOWS";
    ASSERT_EQ(MakeDataFolderPath(path, "C:\\Inst\\Sea.World.exe", NoteLevel), 1);
    EXPECT_EQ(levelsReached,
              (std::vector<std::string>{"C:\\WINDOWS\\PELLIVAR", "C:\\WINDOWS\\PELLIVAR\\VELTRANE",
                                        "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World"}));

    // The level that does not fit is not reported.
    levelsReached.clear();
    // Room for PELLIVAR and VELTRANE, not for the folder base.
    std::strcpy(path, ("C:\\" + std::string(235, 'w')).c_str());
    EXPECT_EQ(MakeDataFolderPath(path, "C:\\Inst\\Sea.World.exe", NoteLevel), 0);
    EXPECT_EQ(levelsReached.size(), 2u);
}

TEST(NamingRules, NumberedFilesCountFromTheFirstFileNumber) {
    for (const naming::NumberedCase& c : naming::NumberedCases) {
        SCOPED_TRACE(c.name);
        char path[NamePathSize] = "C:\\WINDOWS";
        ASSERT_EQ(MakeDataFolderPath(path, naming::NumberedModulePath, PassFolderLevel), 1);
        ASSERT_EQ(MakeTargetPath(c.index, c.firstFileNumber, c.extension,
                                 naming::NumberedModulePath, path),
                  1);
        EXPECT_EQ(std::string(path), naming::NumberedFolder + std::string(c.name));
    }
}

TEST(NamingRules, NamesAreTakenFromTheEndOfAModulePathOfAnyLength) {
    std::string modulePath = "C:\\" + std::string(300, 'd') + "\\Sea.World.exe";
    char buffer[NamePathSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    ASSERT_EQ(MakeFolderLevel(modulePath.c_str(), buffer, NamePathSize), 1);
    EXPECT_STREQ(buffer, "\\Sea.World");
    ASSERT_EQ(MakeSaverFileName(modulePath.c_str(), buffer), 1);
    EXPECT_STREQ(buffer, "SEA.SCR");
    std::strcpy(buffer, "C:\\WINDOWS");
    ASSERT_EQ(MakeDataFolderPath(buffer, modulePath.c_str(), PassFolderLevel), 1);
    EXPECT_STREQ(buffer, "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\Sea.World");
    EXPECT_EQ(buffer[NamePathSize], '#');
}

}  // namespace
