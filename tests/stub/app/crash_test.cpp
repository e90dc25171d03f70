// Installations cut off at every platform call: whatever moment the process
// dies, system.ini names a whole saver file (the old one or the new one),
// and the next run, of the same installer or of another, first finishes or
// undoes what was left and then installs cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "sim_fixture.h"
#include "stub/app/main_window.h"
#include "stub/app/program_state.h"
#include "stub/platform/file_open.h"

namespace {

using stubtest::InstallerFile;
using stubtest::SimTest;
using Bytes = std::vector<uint8_t>;
using Snapshot = std::map<std::string, Bytes>;

const char Saver[] = "C:\\WINDOWS\\SETUP.SCR";
const char Folder[] = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup";

// Every file and folder below the Windows directory with its content.
Snapshot TakeSnapshot() {
    Snapshot files;
    std::filesystem::path windows = sim::HostPath("C:\\WINDOWS");
    for (const auto& item : std::filesystem::recursive_directory_iterator(windows)) {
        std::string name = std::filesystem::relative(item.path(), windows).string();
        files[name] = item.is_directory() ? Bytes{} : *sim::ReadFile("C:\\WINDOWS\\" + name);
    }
    return files;
}

// The part of a snapshot that belongs to the installer setup.exe.
Snapshot SetupFiles(const Snapshot& all) {
    Snapshot mine;
    for (const auto& [name, bytes] : all)
        if (name == "SETUP.SCR" || name.rfind("PELLIVAR/VELTRANE/setup", 0) == 0)
            mine[name] = bytes;
    return mine;
}

class CrashTest : public SimTest {
  protected:
    // The new installation: the saver, a compressed data file, a numbered
    // file that replaces an old one and two new ones.
    const std::vector<InstallerFile> files = {{stubtest::PatternBytes(900, 1)},
                                              {stubtest::PatternBytes(12000, 2), true},
                                              {stubtest::PatternBytes(3000, 3), false, ".A"},
                                              {stubtest::PatternBytes(5000, 4), true, ".B"},
                                              {stubtest::PatternBytes(70, 5), false, ".C"}};
    const Bytes oldSaver = Bytes(700, 'o');

    // A fresh machine with an older installation of setup.exe: its saver
    // registered, its data file and one numbered file.
    void SetUpMachine() {
        sim::Reset(root);
        ResetProgramState();
        sim::WriteFile(Saver, oldSaver);
        sim::WriteFile(std::string(Folder) + "\\setup.DAT", Bytes(2000, 'd'));
        sim::WriteFile(std::string(Folder) + "\\FILE0009.A", Bytes(10, 'a'));
        WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", Saver, "system.ini");
        UseInstaller("setup.exe", files);
    }

    void UseInstaller(const std::string& name, const std::vector<InstallerFile>& content) {
        Sim().modulePath = "D:\\DOWNLOAD\\" + name;
        InstallInstaller("Meer", 9, content);
    }

    // Runs the installer from WinMain; false when it crashed.
    bool Run() {
        char commandLine[] = "";
        appInstance = nullptr;
        try {
            WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
        } catch (const sim::Crash&) {
            return false;
        }
        return true;
    }

    // The process died: its handles and windows go, the next run starts
    // with fresh program state.
    void StartNextRun() {
        sim::Restart();
        ResetProgramState();
    }

    // system.ini names a saver file that is whole: the old one or the new one.
    void ExpectWholeSaverRegistered(const std::string& when) {
        auto registered = sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE");
        ASSERT_TRUE(registered) << when;
        auto saver = sim::ReadFile(*registered);
        ASSERT_TRUE(saver) << when << ": " << *registered << " is missing";
        EXPECT_TRUE(*saver == oldSaver || *saver == files[0].content)
            << when << ": " << *registered << " is neither the old saver nor the new one";
    }

    // Finds how many platform calls a whole installation makes and what it
    // leaves.
    long long CleanRun(Snapshot* result) {
        SetUpMachine();
        EXPECT_TRUE(Run());
        EXPECT_EQ(exitCode, 0);
        *result = TakeSnapshot();
        return Sim().platformCalls;
    }
};

TEST_F(CrashTest, EveryCallOfAnInstallationCanBeCutOffAndTheNextRunInstallsCleanly) {
    Snapshot clean;
    const long long calls = CleanRun(&clean);
    ASSERT_GT(calls, 100);
    EXPECT_EQ(sim::ReadFile(Saver), files[0].content);
    for (long long n = 1; n <= calls; ++n) {
        const std::string when = "crash after call " + std::to_string(n);
        SetUpMachine();
        Sim().crashAfterCalls = n;
        Run();
        ExpectWholeSaverRegistered(when);

        StartNextRun();
        ASSERT_TRUE(Run()) << when;
        EXPECT_EQ(exitCode, 0) << when;
        ASSERT_FALSE(Sim().messageBoxes.empty()) << when;
        EXPECT_EQ(Sim().messageBoxes.back().caption, "Installation des Bildschirmschoners Meer")
            << when << ": the finish message";
        EXPECT_EQ(TakeSnapshot(), clean) << when;
        if (HasFailure())
            return;
    }
}

// The installation cut off, then another installer runs: it settles what
// setup.exe left (all of it old or all of it new, nothing temporary) and
// installs its own saver.
TEST_F(CrashTest, AnotherInstallerSettlesWhatACrashLeft) {
    Snapshot clean;
    const long long calls = CleanRun(&clean);
    SetUpMachine();
    const Snapshot before = TakeSnapshot();
    const std::vector<InstallerFile> other = {{Bytes(300, 's')}, {Bytes(400, 'x')}};
    for (long long n = 1; n <= calls; ++n) {
        const std::string when = "crash after call " + std::to_string(n);
        SetUpMachine();
        Sim().crashAfterCalls = n;
        Run();
        StartNextRun();
        UseInstaller("other.exe", other);
        ASSERT_TRUE(Run()) << when;
        Snapshot after = TakeSnapshot();
        Snapshot mine = SetupFiles(after);
        EXPECT_TRUE(mine == SetupFiles(before) || mine == SetupFiles(clean)) << when;
        EXPECT_EQ(after["OTHER.SCR"], other[0].content) << when;
        EXPECT_EQ(after["PELLIVAR/VELTRANE/other/other.DAT"], other[1].content) << when;
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(name.find("~VL"), std::string::npos) << when << ": " << name;
        if (HasFailure())
            return;
    }
}

// A journal that a running installer holds is not touched, nor are its
// files; the run takes the next free journal and temporary names.
TEST_F(CrashTest, ARunningInstallersFilesAreLeftAlone) {
    SetUpMachine();
    const std::string journal = "C:\\WINDOWS\\~VLJ00000000";
    const std::string temporary = "C:\\WINDOWS\\~VLT00001234.00000000";
    sim::WriteFile(journal, Bytes(524, 0));
    sim::WriteFile(temporary, Bytes{'t'});
    HFILE heldJournal = OpenExclusive(journal.c_str());
    HFILE heldTemporary = OpenExclusive(temporary.c_str());
    ASSERT_NE(heldJournal, HFILE_ERROR);
    ASSERT_NE(heldTemporary, HFILE_ERROR);
    EXPECT_TRUE(Run());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(sim::ReadFile(Saver), files[0].content);
    EXPECT_EQ(sim::ReadFile(temporary), Bytes{'t'});
    EXPECT_EQ(sim::ReadFile(journal), Bytes(524, 0));
    _lclose(heldJournal);
    _lclose(heldTemporary);
    EXPECT_EQ(sim::ListDirectory("C:\\WINDOWS"),
              (std::vector<std::string>{"PELLIVAR", "SETUP.SCR", "system.ini", "~VLJ00000000",
                                        "~VLT00001234.00000000"}));
}

// Another installer writes the saver file between the question and the
// moment the new saver moves in: the user is asked again. No leaves the
// other installer's saver and undoes everything else; Yes replaces it.
TEST_F(CrashTest, ASaverThatChangedSinceTheQuestionIsAskedAboutAgain) {
    const Bytes others = Bytes(50, 'z');
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        SetUpMachine();
        const Snapshot before = TakeSnapshot();
        // Yes to the question, OK to the confirmation, then the answer.
        Sim().messageBoxAnswers = {IDYES, IDOK, answer};
        bool written = false;
        Sim().beforeEachCall = [&] {
            // Once this run's temporary saver file stands, the other
            // installer replaces the saver.
            if (written)
                return;
            for (const std::string& name : sim::ListDirectory("C:\\WINDOWS"))
                if (name.rfind("~VLT", 0) == 0) {
                    sim::WriteFile(Saver, others);
                    written = true;
                }
        };
        EXPECT_TRUE(Run());
        ASSERT_TRUE(written);
        ASSERT_EQ(Sim().messageBoxes.size(), answer == IDNO ? 3u : 4u);
        EXPECT_EQ(Sim().messageBoxes[2].text,
                  "Auf Ihrem Computer ist bereits ein Bildschirmschoner mit dem Namen SETUP.SCR "
                  "vorhanden. Soll dieser ersetzt werden?");
        if (answer == IDNO) {
            Snapshot expected = before;
            expected["SETUP.SCR"] = others;
            EXPECT_EQ(TakeSnapshot(), expected);
        } else {
            EXPECT_EQ(sim::ReadFile(Saver), files[0].content);
        }
    }
}

}  // namespace
