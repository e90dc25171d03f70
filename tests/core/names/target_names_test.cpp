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

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The installed saver, at its target path, looks where the installer put its
// data: the folder <parent>\<saver base> or <parent>\<saver base>.<anything>,
// and in it the data file the installer wrote. An installer whose file name
// has no '.' while a folder above it has one (C:\My.Dir\setup) puts its data
// under that folder's name, where no saver looks; pack makes no such name.
TEST(NamingRules, TheInstalledSaverFindsItsDataFolder) {
    for (const naming::InstallerCase& c : naming::InstallerCases) {
        if (!c.saverTarget || !c.dataFolder || !c.dataFile)
            continue;
        const std::string module = c.modulePath;
        if (module.find('.', module.rfind('\\') + 1) == std::string::npos &&
            module.find('.') != std::string::npos)
            continue;
        SCOPED_TRACE(c.modulePath);
        char parent[NamePathSize];
        std::strcpy(parent, c.windowsDirectory);
        ASSERT_TRUE(MakeDataFolderParent(parent));
        char base[NamePathSize];
        ASSERT_TRUE(MakeSaverBase(c.saverTarget, base));
        const std::string exact = Lower(std::string(parent) + "\\" + base);
        const std::string folder = Lower(c.dataFolder);
        EXPECT_TRUE(folder == exact || folder.rfind(exact + ".", 0) == 0) << folder << " vs " << exact;
        char dataFile[NamePathSize];
        std::strcpy(dataFile, c.dataFolder);
        ExpectNamed(MakeDataFilePath(dataFile), dataFile, c.dataFile);
    }
}

TEST(NamingRules, SaverLookupRefusesWhatDoesNotFit) {
    char path[NamePathSize];
    std::strcpy(path, naming::LongWindowsDirectory.c_str());
    path[NamePathSize - 12] = 0;  // room for the separator, not for both levels
    EXPECT_EQ(MakeDataFolderParent(path), 0);
    const std::string full(NamePathSize - 1, 'd');
    std::strcpy(path, full.c_str());
    EXPECT_EQ(MakeDataFilePath(path), 0);
    char base[NamePathSize];
    EXPECT_TRUE(MakeSaverBase("C:\\WINDOWS\\SEA.SCR", base));
    EXPECT_STREQ(base, "SEA");
    EXPECT_TRUE(MakeSaverBase("SOMMER", base));
    EXPECT_STREQ(base, "SOMMER");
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
