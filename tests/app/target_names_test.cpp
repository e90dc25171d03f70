// Names of the saver file, the data folder and the data files.
#include "app/target_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/program_state.h"
#include "naming_cases.h"
#include "sim_fixture.h"

namespace {

using stubtest::SimTest;

using naming::ExpectNamed;

class TargetNamesTest : public SimTest {
  protected:
    // Sets up the module and Windows directory and the program's saver name.
    void Use(const std::string& modulePath, const std::string& windowsDirectory) {
        Sim().modulePath = modulePath;
        sim::SetWindowsDirectory(windowsDirectory);
        ASSERT_EQ(MakeSaverFileName(modulePath.c_str(), saverFileName), 1);
    }
};

// The shared table of naming cases, through the module path and the Windows
// directory the simulated system reports.
TEST_F(TargetNamesTest, NamesFollowTheInstallersFileName) {
    for (const naming::InstallerCase& c : naming::InstallerCases) {
        SCOPED_TRACE(c.modulePath);
        Use(c.modulePath, c.windowsDirectory);
        EXPECT_STREQ(saverFileName, c.saverFileName);
        char path[MAX_PATH];
        ExpectNamed(MakeSaverTargetPath(path), path, c.saverTarget);
        ExpectNamed(MakeDataFolderPath(path), path, c.dataFolder);
        const uint8_t extension[4] = {'.', 'X', 0, 0};
        ExpectNamed(MakeEntryTarget(1, 9, extension, path), path, c.dataFile);
        if (c.dataFolder != nullptr) {
            EXPECT_EQ(GetFileAttributesA(c.dataFolder),
                      static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
        }
        char display[MAX_PATH];
        ExpectNamed(MakeFolderDisplayName(c.modulePath, display, MAX_PATH), display, c.display);
    }
}

TEST_F(TargetNamesTest, DataFolderLevelsAreCreatedOnceAndAgainWithoutHarm) {
    Use("C:\\Inst\\setup.exe", "C:\\WINDOWS");
    char path[MAX_PATH];
    const uint8_t extension[4] = {'.', 'X', 0, 0};
    ASSERT_EQ(MakeEntryTarget(1, 9, extension, path), 1);
    ASSERT_EQ(MakeEntryTarget(2, 9, extension, path), 1);
    EXPECT_EQ(Sim().createdDirectories,
              (std::vector<std::string>{"C:\\WINDOWS\\PELLIVAR", "C:\\WINDOWS\\PELLIVAR\\VELTRANE",
                                        "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup"}));
}

TEST_F(TargetNamesTest, NumberedFilesCountFromTheFirstFileNumber) {
    Use(naming::NumberedModulePath, "C:\\WINDOWS");
    for (const naming::NumberedCase& c : naming::NumberedCases) {
        char path[MAX_PATH];
        ASSERT_EQ(MakeEntryTarget(c.index, c.firstFileNumber, c.extension, path), 1);
        EXPECT_EQ(std::string(path), naming::NumberedFolder + std::string(c.name));
    }
}

TEST_F(TargetNamesTest, PathsThatDoNotFitAreRefused) {
    // A folder base of 113 characters: the data file's path, which holds it
    // twice, passes 259 characters while the data folder still fits.
    std::string base(113, 'b');
    Use("C:\\I\\" + base + ".exe", "C:\\WINDOWS");
    char path[MAX_PATH + 8];
    std::memset(path, '#', sizeof path);
    const uint8_t extension[4] = {0, 0, 0, 0};
    EXPECT_EQ(MakeEntryTarget(1, 0, extension, path), 0);
    EXPECT_LE(std::strlen(path), 259u);
    EXPECT_EQ(path[MAX_PATH], '#');

    std::string longDirectory = "C:\\" + std::string(240, 'w');
    Use("C:\\I\\" + std::string(20, 's') + ".exe", longDirectory);
    EXPECT_EQ(MakeSaverTargetPath(path), 0);
    EXPECT_LE(std::strlen(path), 259u);
    EXPECT_EQ(MakeEntryTarget(2, 0, extension, path), 0);
    EXPECT_LE(std::strlen(path), 259u);
}

}  // namespace
