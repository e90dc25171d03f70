// The extraction run: stored copies, compressed entries, targets, failures
// and the registration of the saver.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "sim_fixture.h"
#include "stub/app/extract_dialog.h"
#include "stub/app/install_journal.h"
#include "stub/app/program_state.h"
#include "stub/app/target_names.h"
#include "stub/platform/file_open.h"
#include "stub/unpack/payload_reader.h"
#include "stub/unpack/stored_copy.h"
#include "tests/tool/pe/pe_fixture.h"

namespace {

using stubtest::InstallerFile;
using stubtest::SimTest;
using Bytes = std::vector<uint8_t>;

const char SaverPath[] = "C:\\WINDOWS\\SETUP.SCR";
const char DataFolder[] = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup";
const char DataFile[] = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\setup.DAT";

class ExtractTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        Sim().modulePath = "C:\\INSTALL\\setup.exe";
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
    }
    void Write(const std::vector<InstallerFile>& files, uint16_t firstFileNumber = 9) {
        InstallInstaller("Name", firstFileNumber, files);
    }
    static std::string Numbered(const char* name) { return std::string(DataFolder) + "\\" + name; }
    void ExpectNoTemporaryFiles() {
        for (const char* folder : {"C:\\WINDOWS", DataFolder})
            for (const std::string& name : sim::ListDirectory(folder))
                EXPECT_NE(name.rfind("~VL", 0), 0u) << name;
    }
    // Every file and folder below the Windows directory with its content.
    static std::map<std::string, Bytes> Snapshot() {
        std::map<std::string, Bytes> files;
        std::filesystem::path windows = sim::HostPath("C:\\WINDOWS");
        for (const auto& item : std::filesystem::recursive_directory_iterator(windows)) {
            std::string name = std::filesystem::relative(item.path(), windows).string();
            files[name] = item.is_directory() ? Bytes{} : *sim::ReadFile("C:\\WINDOWS\\" + name);
        }
        return files;
    }
    // The snapshot with its names upper-cased: names that differ only in
    // case are one file to the system.
    static std::map<std::string, Bytes> FoldedSnapshot() {
        std::map<std::string, Bytes> folded;
        for (auto& [name, bytes] : Snapshot()) {
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            folded[upper] = bytes;
        }
        return folded;
    }
};

TEST_F(ExtractTest, EveryEntryGoesToItsTargetInOrder) {
    Bytes saver = stubtest::PatternBytes(3000, 1), data = stubtest::PatternBytes(10, 2);
    Bytes first = stubtest::PatternBytes(2048, 3), second = stubtest::PatternBytes(1, 4);
    Write({{saver}, {data}, {first, false, ".TMP"}, {second, false, ".TM"}});
    ExtractPayload();
    EXPECT_EQ(extraction.finished, 1);
    EXPECT_EQ(extraction.saverWritten, 1);
    EXPECT_STREQ(extraction.firstFailure, "");
    EXPECT_EQ(sim::ReadFile(SaverPath), saver);
    EXPECT_EQ(sim::ReadFile(DataFile), data);
    EXPECT_EQ(sim::ReadFile(Numbered("FILE0009.TMP")), first);
    EXPECT_EQ(sim::ReadFile(Numbered("FILE0010.TM")), second);
    EXPECT_EQ(sim::ListDirectory(DataFolder),
              (std::vector<std::string>{"FILE0009.TMP", "FILE0010.TM", "setup.DAT"}));
    ExpectNoTemporaryFiles();
}

TEST_F(ExtractTest, SmallCataloguesMakeNoDataFolder) {
    for (size_t count : {size_t{0}, size_t{1}}) {
        sim::Reset(root);
        Sim().modulePath = "C:\\INSTALL\\setup.exe";
        ResetProgramState();
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
        std::vector<InstallerFile> files(count, InstallerFile{Bytes{7}});
        Write(files);
        ExtractPayload();
        EXPECT_STREQ(extraction.firstFailure, "") << count;
        EXPECT_EQ(extraction.saverWritten, count == 1 ? 1 : 0);
        EXPECT_EQ(sim::ReadFile(SaverPath).has_value(), count == 1);
        EXPECT_EQ(GetFileAttributesA("C:\\WINDOWS\\PELLIVAR"), INVALID_FILE_ATTRIBUTES) << count;
    }
}

TEST_F(ExtractTest, CompressedEntryBetweenStoredOnesKeepsTheCatalogueWalk) {
    Bytes saver = stubtest::PatternBytes(40000, 5), data = stubtest::PatternBytes(2049, 6);
    Bytes numbered = stubtest::PatternBytes(70000, 7);
    Write({{saver, false, ""},
           {data, true, ""},
           {numbered, false, ".BMP"},
           {Bytes{1, 2}, true, ".X"}});
    ExtractPayload();
    EXPECT_STREQ(extraction.firstFailure, "");
    EXPECT_EQ(sim::ReadFile(SaverPath), saver);
    EXPECT_EQ(sim::ReadFile(DataFile), data);
    EXPECT_EQ(sim::ReadFile(Numbered("FILE0009.BMP")), numbered);
    EXPECT_EQ(sim::ReadFile(Numbered("FILE0010.X")), (Bytes{1, 2}));
    ExpectNoTemporaryFiles();
}

TEST_F(ExtractTest, StoredCopiesTakeExactlyTheEntrysBytes) {
    for (size_t size :
         {size_t{1}, size_t{2047}, size_t{2048}, size_t{2049}, size_t{4096}, size_t{5000}}) {
        // The data behind the entry must not reach its file.
        Bytes content = stubtest::PatternBytes(size, static_cast<uint32_t>(size));
        Write({{content}, {Bytes(3000, 0xEE)}});
        ExtractPayload();
        EXPECT_EQ(sim::ReadFile(SaverPath), content) << size;
    }
}

// Copies into `target`, a new file; a target that cannot be made or closed
// counts as not written.
int CopyTo(HFILE payload, uint32_t dataOffset, uint32_t storedLength, uint8_t* buffer,
           const char* target) {
    DeleteFileA(target);
    HFILE output = CreateNewFile(target);
    if (output == HFILE_ERROR)
        return EntryNotWritten;
    int result = CopyStoredEntry(payload, dataOffset, storedLength, buffer, output);
    return _lclose(output) == HFILE_ERROR ? EntryNotWritten : result;
}

TEST_F(ExtractTest, CopyStoredEntryReportsShortAndFailedCopies) {
    Bytes content = stubtest::PatternBytes(5000, 9);
    Write({{content}});
    HFILE payload = OpenPayload();
    ASSERT_NE(payload, HFILE_ERROR);
    uint32_t dataOffset = static_cast<uint32_t>(fixture::MakePe().markerData + 34 + 32);
    uint8_t buffer[CopyBufferSize];
    const char* target = "C:\\WINDOWS\\COPY.BIN";

    EXPECT_EQ(CopyTo(payload, dataOffset, 5000, buffer, target), EntryOk);
    EXPECT_EQ(sim::ReadFile(target), content);

    // An entry that reaches past the end of the file: what there is arrives,
    // and the copy says the installer's data is incomplete.
    EXPECT_EQ(CopyTo(payload, dataOffset + 1000, 5000, buffer, target), EntryDamaged);
    EXPECT_EQ(sim::ReadFile(target), Bytes(content.begin() + 1000, content.end()));

    Sim().readFailsAt = dataOffset + 3000;
    EXPECT_EQ(CopyTo(payload, dataOffset, 5000, buffer, target), EntryDamaged);
    EXPECT_EQ(sim::ReadFile(target)->size(), 2048u);
    Sim().readFailsAt = -1;

    Sim().diskFullAfterBytes = Sim().bytesWritten + 100;
    EXPECT_EQ(CopyTo(payload, dataOffset, 5000, buffer, target), EntryNotWritten);
    Sim().diskFullAfterBytes = -1;

    Sim().uncreatableFiles = {target};
    EXPECT_EQ(CopyTo(payload, dataOffset, 5000, buffer, target), EntryNotWritten);
}

// Every way the run can fail installs nothing: the old files stay, no
// temporary file and no folder level of this run is left, and the first
// failure is told apart (a file not written, or the installer's data
// damaged or unreadable) with the target it came from.
TEST_F(ExtractTest, AFailedRunLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        void (*fault)(sim::State&);
        EntryStatus kind;
        std::string failure;
    };
    // The payload: 34 bytes of header, four records, then the entries' data.
    static const long long dataFileData = fixture::MakePe().markerData + 34 + 4 * 16 + 100;
    const Case cases[] = {
        {"data file cannot be created", [](sim::State& s) { s.uncreatableFiles = {DataFile}; },
         EntryNotWritten, DataFile},
        {"disk full in the data file", [](sim::State& s) { s.diskFullAfterBytes = 5000; },
         EntryNotWritten, DataFile},
        // The journal's records of the first two entries take their room too.
        {"disk full in the last file",
         [](sim::State& s) { s.diskFullAfterBytes = 9200 + 2 * sizeof(JournalRecord); },
         EntryNotWritten, Numbered("FILE0009.A")},
        {"read fails in the data file's data",
         [](sim::State& s) { s.readFailsAt = dataFileData + 3000; }, EntryDamaged, DataFile},
        {"file ends in the data file's data",
         [](sim::State& s) { s.readEndsAt = dataFileData + 3000; }, EntryDamaged, DataFile},
        {"file ends inside the catalogue",
         [](sim::State& s) { s.readEndsAt = fixture::MakePe().markerData + 34 + 16 + 8; },
         EntryDamaged, ""},
    };
    Bytes old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        sim::Reset(root);
        Sim().modulePath = "C:\\INSTALL\\setup.exe";
        ResetProgramState();
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
        sim::WriteFile(SaverPath, old);
        Write({{stubtest::PatternBytes(100, 1)},
               {stubtest::PatternBytes(9000, 2)},
               {stubtest::PatternBytes(300, 3), false, ".A"}});
        c.fault(Sim());
        ExtractPayload();
        EXPECT_EQ(extraction.failure, c.kind) << c.what;
        EXPECT_EQ(std::string(extraction.firstFailure), c.failure) << c.what;
        EXPECT_EQ(extraction.saverWritten, 0) << c.what;
        EXPECT_EQ(sim::ReadFile(SaverPath), old) << c.what;
        EXPECT_EQ(sim::ListDirectory("C:\\WINDOWS"), (std::vector<std::string>{"SETUP.SCR"}))
            << c.what << ": no temporary file, no folder of this run";
        EXPECT_LE(Sim().openHandles, 1) << c.what << ": at most the installer's own";
        EXPECT_EQ(Sim().liveAllocations, 0) << c.what;
    }
}

// Old files at every target but one; the run fails while the new files move
// into place: at each move in turn, at a read-only file, at a folder, and
// where the name for setting an old file aside is taken. Every old file is
// put back byte for byte, the new and temporary files go, the saver is not
// registered. With no fault the new files replace the old ones and nothing
// set aside stays.
TEST_F(ExtractTest, AFailedMovePutsEveryOldFileBack) {
    const std::string first = Numbered("FILE0009.A"), second = Numbered("FILE0010.B");
    const std::string fresh = Numbered("FILE0011.C");
    const std::vector<InstallerFile> files = {{stubtest::PatternBytes(100, 1)},
                                              {stubtest::PatternBytes(3000, 2), true},
                                              {stubtest::PatternBytes(300, 3), false, ".A"},
                                              {stubtest::PatternBytes(200, 4), false, ".B"},
                                              {stubtest::PatternBytes(50, 5), false, ".C"}};
    // The moves of a whole run: two for each of the three old data files
    // (aside, then into place), one for the new numbered file and one for
    // the saver, which replaces its old file in one step.
    const int moves = 8;
    struct Case {
        std::string what;
        std::function<void(sim::State&)> fault;
    };
    std::vector<Case> cases;
    for (int before = 0; before <= moves; ++before)
        cases.push_back({"move " + std::to_string(before) + " fails",
                         [before](sim::State& s) { s.movesBeforeFailure = before; }});
    cases.push_back(
        {"read-only numbered file", [second](sim::State& s) { s.readOnlyFiles = {second}; }});
    cases.push_back({"folder at the new numbered file", [fresh](sim::State&) {
                         std::filesystem::create_directory(sim::HostPath(fresh));
                     }});
    for (const Case& c : cases) {
        sim::Reset(root);
        Sim().modulePath = "C:\\INSTALL\\setup.exe";
        ResetProgramState();
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
        Write(files);
        for (const std::string& old :
             {std::string(SaverPath), std::string(DataFile), first, second})
            sim::WriteFile(old, Bytes{'o', 'l', 'd', static_cast<uint8_t>(old.size())});
        c.fault(Sim());
        const auto before = Snapshot();
        ExtractPayload();
        RegisterDefaultSaver();
        if (c.what == "move " + std::to_string(moves) + " fails") {
            // Past the last move: the installation is whole.
            EXPECT_STREQ(extraction.firstFailure, "") << c.what;
            for (size_t i = 0; i < files.size(); ++i)
                EXPECT_EQ(sim::ReadFile(i == 0   ? SaverPath
                                        : i == 1 ? DataFile
                                                 : Numbered(i == 2   ? "FILE0009.A"
                                                            : i == 3 ? "FILE0010.B"
                                                                     : "FILE0011.C")),
                          files[i].content)
                    << c.what << " " << i;
            ExpectNoTemporaryFiles();
            EXPECT_TRUE(sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE")) << c.what;
            continue;
        }
        EXPECT_STRNE(extraction.firstFailure, "") << c.what;
        EXPECT_EQ(extraction.saverWritten, 0) << c.what;
        EXPECT_EQ(Snapshot(), before) << c.what;
        EXPECT_FALSE(sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE")) << c.what;
        EXPECT_LE(Sim().openHandles, 1) << c.what;
    }
}

// The names for a temporary file and for setting an old file aside are
// taken (a file that another run left or holds): the run moves on to the
// next names, installs, and leaves that file alone.
TEST_F(ExtractTest, TakenTemporaryNamesMoveOnToTheNext) {
    Write({{stubtest::PatternBytes(100, 1)}, {stubtest::PatternBytes(3000, 2), true}});
    sim::WriteFile(DataFile, {'o', 'l', 'd'});
    char target[MAX_PATH], temporary[MAX_PATH];
    ASSERT_EQ(MakeEntryPaths(1, 9, reinterpret_cast<const uint8_t*>("    "), PassFolderLevel,
                             target, temporary),
              1);
    std::string aside = temporary;
    aside[aside.rfind("~VLT") + 3] = 'O';
    sim::WriteFile(aside, {'x'});
    ASSERT_EQ(MakeEntryPaths(0, 9, reinterpret_cast<const uint8_t*>("    "), PassFolderLevel,
                             target, temporary),
              1);
    sim::WriteFile(temporary, {'y'});
    ExtractPayload();
    EXPECT_STREQ(extraction.firstFailure, "");
    EXPECT_EQ(sim::ReadFile(DataFile), stubtest::PatternBytes(3000, 2));
    EXPECT_EQ(sim::ReadFile(SaverPath), stubtest::PatternBytes(100, 1));
    EXPECT_EQ(sim::ReadFile(aside), Bytes{'x'});
    EXPECT_EQ(sim::ReadFile(temporary), Bytes{'y'});
}

// Installer file0009.exe with first file number 9 and a numbered entry
// ".DAT": the data file file0009.DAT and the numbered file FILE0009.DAT are
// one file. The run fails when the saver, last, moves into place, after
// both have: the file they share is as it was, with or without an old one.
TEST_F(ExtractTest, AFailedRunUndoesTwoEntriesOnOneTarget) {
    const std::string folder = "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\file0009";
    const std::string shared = folder + "\\file0009.DAT";
    const std::vector<InstallerFile> files = {{stubtest::PatternBytes(100, 1)},
                                              {stubtest::PatternBytes(300, 2)},
                                              {stubtest::PatternBytes(200, 3), true, ".DAT"}};
    struct Case {
        bool oldShared;
        bool oldSaver;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.oldShared) + std::to_string(c.oldSaver));
        sim::Reset(root);
        Sim().modulePath = "C:\\INSTALL\\file0009.exe";
        ResetProgramState();
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
        Write(files, 9);
        if (c.oldShared)
            sim::WriteFile(shared, {'o', 'l', 'd'});
        if (c.oldSaver)
            sim::WriteFile("C:\\WINDOWS\\FILE0009.SCR", {'s', 'c', 'r'});
        const auto before = FoldedSnapshot();
        // Entry 1 moves in (setting an old file aside first), entry 2 sets
        // entry 1's new file aside and moves in; then the saver's first move
        // fails.
        Sim().movesBeforeFailure = 3 + (c.oldShared ? 1 : 0);
        ExtractPayload();
        EXPECT_STREQ(extraction.firstFailure, "C:\\WINDOWS\\FILE0009.SCR");
        EXPECT_EQ(FoldedSnapshot(), before);
    }
    // Without a fault the later entry's file is the one that stays.
    sim::Reset(root);
    Sim().modulePath = "C:\\INSTALL\\file0009.exe";
    ResetProgramState();
    MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
    Write(files, 9);
    sim::WriteFile(shared, {'o', 'l', 'd'});
    ExtractPayload();
    EXPECT_STREQ(extraction.firstFailure, "");
    EXPECT_EQ(sim::ReadFile(shared), files[2].content);
    EXPECT_EQ(sim::ListDirectory(folder).size(), 1u) << "nothing set aside or temporary stays";
}

TEST_F(ExtractTest, FoldersThatWereThereStayAndOldDataFilesAreKept) {
    Bytes old = {'o', 'l', 'd'};
    sim::WriteFile(DataFile, old);
    Write({{stubtest::PatternBytes(100, 1)}, {stubtest::PatternBytes(9000, 2)}});
    Sim().diskFullAfterBytes = 5000;
    ExtractPayload();
    EXPECT_STREQ(extraction.firstFailure, DataFile);
    EXPECT_FALSE(sim::ReadFile(SaverPath));
    EXPECT_EQ(sim::ReadFile(DataFile), old);
    EXPECT_EQ(sim::ListDirectory(DataFolder), (std::vector<std::string>{"setup.DAT"}));
}

TEST_F(ExtractTest, CompressedEntryThatFailsFailsTheInstallation) {
    // Bytes that are no real compressed stream: the decoder finds that they
    // do not fit the entry's lengths, and nothing is installed.
    Write({{Bytes{1}}, {stubtest::PatternBytes(3000, 8), false, ""}});
    fixture::PeImage image = fixture::MakePe();
    auto installer = *sim::ReadFile(Sim().modulePath);
    fixture::PutLe32(installer, image.markerData + 34 + 16 + 8, 100000);  // compressed now
    sim::WriteModule(installer);
    ExtractPayload();
    EXPECT_EQ(extraction.failure, EntryDamaged);
    EXPECT_STREQ(extraction.firstFailure, DataFile);
    EXPECT_FALSE(sim::ReadFile(DataFile));
    EXPECT_FALSE(sim::ReadFile(SaverPath));
}

TEST_F(ExtractTest, TemporaryFilesAreNewAndNeverFollowALink) {
    Write({{Bytes{1}}, {Bytes{2}}});
    char target[MAX_PATH], temporary[MAX_PATH];
    uint8_t extension[4] = {};
    ASSERT_EQ(MakeEntryPaths(0, 9, extension, PassFolderLevel, target, temporary), 1);
    EXPECT_STREQ(target, SaverPath);
    EXPECT_EQ(std::string(temporary).rfind("C:\\WINDOWS\\~VLT", 0), 0u) << temporary;
    // Something already stands at the temporary name: a link to a file that
    // must not be written, here. The run refuses rather than write through it.
    std::filesystem::create_symlink(
        sim::HostPath("C:\\WINDOWS") / "victim",
        sim::HostPath("C:\\WINDOWS") / std::string(temporary).substr(11));
    ExtractPayload();
    EXPECT_EQ(extraction.failure, EntryNotWritten);
    EXPECT_STREQ(extraction.firstFailure, SaverPath);
    EXPECT_FALSE(std::filesystem::exists(sim::HostPath("C:\\WINDOWS") / "victim"));
    EXPECT_FALSE(sim::ReadFile(SaverPath));
}

TEST_F(ExtractTest, PathsTooLongAreFoundBeforeAnythingIsMade) {
    Write({{Bytes{1}}, {Bytes{2}}, {Bytes{3}, false, ".A"}});
    EXPECT_EQ(CheckTargetPaths(), 1);
    // The data file's path holds the folder base twice.
    sim::Reset(root);
    Sim().modulePath = "C:\\I\\" + std::string(113, 'b') + ".exe";
    ResetProgramState();
    MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
    Write({{Bytes{1}}, {Bytes{2}}, {Bytes{3}, false, ".A"}});
    EXPECT_EQ(CheckTargetPaths(), 0);
    EXPECT_EQ(sim::ListDirectory("C:\\WINDOWS"), std::vector<std::string>{});
}

class RegisterTest : public ExtractTest {
  protected:
    void SetUp() override {
        ExtractTest::SetUp();
        Sim().modulePath = "C:\\INSTALL\\LongSaverName.exe";
        MakeSaverFileName(Sim().modulePath.c_str(), saverFileName);
        sim::WriteFile("C:\\WINDOWS\\LONGSAVERNAME.SCR", {1});
        extraction.saverWritten = 1;
    }
};

TEST_F(RegisterTest, ShortPathBecomesTheDefaultSaver) {
    RegisterDefaultSaver();
    EXPECT_EQ(sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE"), "C:\\WINDOWS\\LONGSA~1.SCR");
    ASSERT_EQ(Sim().parameterCalls.size(), 1u);
    EXPECT_EQ(Sim().parameterCalls[0].action, static_cast<UINT>(SPI_SETSCREENSAVEACTIVE));
    EXPECT_EQ(Sim().parameterCalls[0].param, 1u);
    EXPECT_EQ(Sim().parameterCalls[0].flags, static_cast<UINT>(SPIF_UPDATEINIFILE));
}

TEST_F(RegisterTest, LongPathStandsInWhenThereIsNoShortOne) {
    struct Case {
        bool fails;
        DWORD needs;
    };
    for (Case c : {Case{true, 0}, Case{false, 300}, Case{false, 261}}) {
        Sim().shortPathFails = c.fails;
        Sim().shortPathLength = c.needs;
        sim::SetWindowsDirectory("C:\\Windows");
        RegisterDefaultSaver();
        EXPECT_EQ(sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE"),
                  "C:\\Windows\\LONGSAVERNAME.SCR");
    }
}

TEST_F(RegisterTest, SaverThatWasNotWrittenIsNotRegistered) {
    extraction.saverWritten = 0;
    RegisterDefaultSaver();
    EXPECT_FALSE(sim::ReadIniValue("system.ini", "boot", "SCRNSAVE.EXE"));
    EXPECT_TRUE(Sim().parameterCalls.empty());
    extraction.saverWritten = 1;
    Sim().windowsDirectoryFails = true;
    RegisterDefaultSaver();
    EXPECT_TRUE(Sim().parameterCalls.empty());
}

}  // namespace
