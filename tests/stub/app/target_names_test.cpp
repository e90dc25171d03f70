// Names of the saver file, the data folder, the data files and the temporary
// files beside them, through MakeEntryPaths, which the extraction names
// every target with.
#include "stub/app/target_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "stub/app/extract_dialog.h"
#include "stub/app/program_state.h"
#include "naming_cases.h"
#include "sim_fixture.h"

namespace {

using stubtest::SimTest;

using naming::ExpectNamed;

std::vector<std::string> levelsReached;

void NoteLevel(const char* path) {
    levelsReached.push_back(path);
}

class TargetNamesTest : public SimTest {
  protected:
    // Sets up the module and Windows directory and the program's saver name.
    void Use(const std::string& modulePath, const std::string& windowsDirectory) {
        Sim().modulePath = modulePath;
        sim::SetWindowsDirectory(windowsDirectory);
        ASSERT_EQ(MakeSaverFileName(modulePath.c_str(), saverFileName), 1);
    }

    // Names entry `index` into target and temporary, noting the data folder
    // levels it reaches. Returns MakeEntryPaths' result.
    int Name(uint32_t index, uint16_t firstFileNumber, const uint8_t* extension) {
        levelsReached.clear();
        std::memset(target, '#', sizeof target);
        std::memset(temporary, '#', sizeof temporary);
        int named = MakeEntryPaths(index, firstFileNumber, extension, NoteLevel, target, temporary);
        EXPECT_EQ(target[MAX_PATH], '#');
        EXPECT_EQ(temporary[MAX_PATH], '#');
        return named;
    }

    // The temporary file of a named entry: "~VLT", the process id and the
    // index in hexadecimal, in the target's folder.
    void ExpectTemporaryBeside(uint32_t index) {
        std::string folder(target, std::strrchr(target, '\\') + 1);
        char name[32];
        std::snprintf(name, sizeof name, "~VLT%08X.%08X", static_cast<unsigned>(GetCurrentProcessId()),
                      static_cast<unsigned>(index));
        EXPECT_EQ(std::string(temporary), folder + name);
    }

    char target[MAX_PATH + 8];
    char temporary[MAX_PATH + 8];
};

const uint8_t AnyExtension[4] = {'.', 'X', 0, 0};

// The shared table of naming cases, through the module path and the Windows
// directory the simulated system reports.
TEST_F(TargetNamesTest, NamesFollowTheInstallersFileName) {
    for (const naming::InstallerCase& c : naming::InstallerCases) {
        SCOPED_TRACE(c.modulePath);
        Use(c.modulePath, c.windowsDirectory);
        EXPECT_STREQ(saverFileName, c.saverFileName);

        ExpectNamed(Name(0, 9, AnyExtension), target, c.saverTarget);
        EXPECT_TRUE(levelsReached.empty());
        if (c.saverTarget != nullptr)
            ExpectTemporaryBeside(0);

        // The data folder is the last level reached on the way to the data
        // file; a folder that does not fit is never reached whole.
        ExpectNamed(Name(1, 9, AnyExtension), target, c.dataFile);
        if (c.dataFolder != nullptr) {
            ASSERT_EQ(levelsReached.size(), 3u);
            EXPECT_EQ(levelsReached.back(), c.dataFolder);
        } else {
            EXPECT_LT(levelsReached.size(), 3u);
        }
        if (c.dataFile != nullptr)
            ExpectTemporaryBeside(1);

        char display[MAX_PATH];
        ExpectNamed(MakeFolderDisplayName(c.modulePath, display, MAX_PATH), display, c.display);
    }
}

TEST_F(TargetNamesTest, NumberedFilesCountFromTheFirstFileNumber) {
    Use(naming::NumberedModulePath, "C:\\WINDOWS");
    for (const naming::NumberedCase& c : naming::NumberedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Name(c.index, c.firstFileNumber, c.extension), 1);
        EXPECT_EQ(std::string(target), naming::NumberedFolder + std::string(c.name));
        ExpectTemporaryBeside(c.index);
    }
}

// A target that fits while its temporary file, 21 characters in its folder,
// does not: the entry is refused as a whole.
TEST_F(TargetNamesTest, ATemporaryFileThatDoesNotFitRefusesTheEntry) {
    // "C:\" and 239 characters: the folder with its backslash is 243
    // characters, the saver's path 248, its temporary file 264.
    Use("C:\\I\\s.exe", "C:\\" + std::string(239, 'w'));
    EXPECT_EQ(Name(0, 9, AnyExtension), 0);
    EXPECT_LE(std::strlen(target), 259u);
    EXPECT_LE(std::strlen(temporary), 259u);
    // 20 characters fewer and both fit.
    Use("C:\\I\\s.exe", "C:\\" + std::string(219, 'w'));
    ASSERT_EQ(Name(0, 9, AnyExtension), 1);
    ExpectTemporaryBeside(0);
}

// The extraction creates each level of the data folder as the first entry
// in it reaches it; later entries find them there.
TEST_F(TargetNamesTest, DataFolderLevelsAreCreatedOnce) {
    Use("C:\\Inst\\setup.exe", "C:\\WINDOWS");
    InstallInstaller("Name", 9,
                     {{stubtest::PatternBytes(10, 1)},
                      {stubtest::PatternBytes(10, 2)},
                      {stubtest::PatternBytes(10, 3), false, ".A"},
                      {stubtest::PatternBytes(10, 4), false, ".B"}});
    ExtractPayload();
    EXPECT_STREQ(extraction.firstFailure, "");
    EXPECT_EQ(Sim().createdDirectories,
              (std::vector<std::string>{"C:\\WINDOWS\\PELLIVAR", "C:\\WINDOWS\\PELLIVAR\\VELTRANE",
                                        "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup"}));
}

}  // namespace
