// The host-OS layer on every system it is built for (Linux here, Windows
// under Wine): files, mappings, confined folders with their temporary
// files, and UTF-8 file names.
#include "tool/hostos/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tool/hostos/file.h"
#include "tool/hostos/file_mapping.h"
#include "tool/hostos/file_names.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif

// A fresh folder below the system's temporary folder, removed afterwards.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("veltrane-hostos-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(Utf8Path(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

Status Put(File& file, const std::string& text) {
    return file.WriteAt(0, text.data(), text.size());
}

TEST(Folder, TemporaryFileAppearsOnlyWhenCommitted) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder) << folder.error;
    {
        auto temp = folder->CreateTemporary(".SEA.SCR.veltrane");
        ASSERT_TRUE(temp) << temp.error;
        ASSERT_TRUE(Put(temp->Content(), "dropped"));
        EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{temp->Name()});
    }
    EXPECT_TRUE(Names(scratch.Path()).empty());

    auto temp = folder->CreateTemporary(".SEA.SCR.veltrane");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(Put(temp->Content(), "new"));
    ASSERT_TRUE(temp->Commit("SEA.SCR", false));
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"SEA.SCR"});
    EXPECT_EQ(Contents(scratch.Path() / "SEA.SCR"), "new");
}

TEST(Folder, CommitReplacesOnlyWhenAsked) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    WriteText(scratch.Path() / "SEA.SCR", "old");
    for (bool replace : {false, true}) {
        auto temp = folder->CreateTemporary(".SEA.SCR.veltrane");
        ASSERT_TRUE(temp);
        ASSERT_TRUE(Put(temp->Content(), "new"));
        bool existed = false;
        Status committed = temp->Commit("SEA.SCR", replace, &existed);
        EXPECT_EQ(static_cast<bool>(committed), replace) << committed.error;
        EXPECT_EQ(existed, !replace);
        EXPECT_EQ(Contents(scratch.Path() / "SEA.SCR"), replace ? "new" : "old");
        // No temporary file is left either way.
        EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{"SEA.SCR"});
    }
}

// What a killed process's temporary files leave is removed by the next
// RemoveAbandoned of the same stem; the files of a running one, held by
// their lock from creation to renaming, and everything else stay.
TEST(Folder, RemoveAbandonedTakesOnlyUnheldLeftoversOfItsStem) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    const std::string stem = ".x.exe.tmp";
    struct Entry {
        std::string name;
        bool removed;
    };
    const Entry entries[] = {
        {".x.exe.tmp-Ab12Cd", true},   // a killed run's, never locked by anyone
        {".x.exe.tmp-zzzzzz", true},
        {".x.exe.tmp-Ab12C", false},   // not a name CreateTemporary makes
        {".x.exe.tmp-Ab12Cd7", false},
        {".x.exe.tmp-Ab_2Cd", false},
        {".x.exe.tmp-Ab12Cd.keep", false},
        {".y.exe.tmp-Ab12Cd", false},  // another output's
        {"x.exe.tmp-Ab12Cd", false},
        {"x.exe", false},
    };
    for (const Entry& e : entries) WriteText(scratch.Path() / e.name, "left");
    fs::create_directory(scratch.Path() / ".x.exe.tmp-Folder");

    auto writing = folder->CreateTemporary(stem);
    ASSERT_TRUE(writing) << writing.error;
    ASSERT_TRUE(Put(writing->Content(), "writing"));
    // Finished and closed, about to be renamed: still held.
    auto finished = folder->CreateTemporary(stem);
    ASSERT_TRUE(finished) << finished.error;
    ASSERT_TRUE(Put(finished->Content(), "finished"));
    ASSERT_TRUE(finished->Content().Finish());

    std::vector<std::string> removed = folder->RemoveAbandoned(stem);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".x.exe.tmp-Ab12Cd", ".x.exe.tmp-zzzzzz"}));
    for (const Entry& e : entries)
        EXPECT_EQ(fs::exists(scratch.Path() / e.name), !e.removed) << e.name;
    EXPECT_TRUE(fs::is_directory(scratch.Path() / ".x.exe.tmp-Folder"));
    EXPECT_TRUE(fs::exists(writing->Path()));

    ASSERT_TRUE(finished->Commit("x.exe", true));
    EXPECT_EQ(Contents(scratch.Path() / "x.exe"), "finished");
    ASSERT_TRUE(writing->Commit("x2.exe", true));
    // Renamed into place, neither is a leftover any more.
    EXPECT_TRUE(folder->RemoveAbandoned(stem).empty());
    EXPECT_EQ(Contents(scratch.Path() / "x2.exe"), "writing");
}

TEST(Folder, ScratchFilesLeaveNothingBehind) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    {
        auto file = folder->CreateScratch();
        ASSERT_TRUE(file) << file.error;
        ASSERT_TRUE(Put(*file, "0123456789"));
        char back[4] = {};
        auto n = file->ReadAt(3, back, sizeof back);
        ASSERT_TRUE(n) << n.error;
        EXPECT_EQ(std::string(back, *n), "3456");
    }
    EXPECT_TRUE(Names(scratch.Path()).empty());
}

TEST(Folder, OpensAndCreatesFoldersAndNamesWhatIsNoFolder) {
    ScratchFolder scratch;
    auto nested = Folder::Open(scratch.Path() / "a" / "b", true);
    ASSERT_TRUE(nested) << nested.error;
    EXPECT_TRUE(fs::is_directory(scratch.Path() / "a" / "b"));
    auto sub = nested->OpenSubfolder("Sea.World", true);
    ASSERT_TRUE(sub) << sub.error;
    EXPECT_EQ(nested->Kind("Sea.World"), EntryKind::Folder);
    EXPECT_EQ(nested->Kind("missing"), EntryKind::Missing);

    WriteText(scratch.Path() / "file", "x");
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Kind("file"), EntryKind::File);
    auto notFolder = Folder::Open(scratch.Path() / "file", true);
    ASSERT_FALSE(notFolder);
    EXPECT_NE(notFolder.error, "");
    EXPECT_FALSE(folder->OpenSubfolder("file", false));
    EXPECT_FALSE(folder->OpenSubfolder("..", true));
}

TEST(Folder, DoesNotFollowALinkBelowIt) {
    ScratchFolder scratch;
    fs::create_directories(scratch.Path() / "elsewhere");
    std::error_code error;
    fs::create_directory_symlink(scratch.Path() / "elsewhere", scratch.Path() / "link", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Kind("link"), EntryKind::Link);
    auto sub = folder->OpenSubfolder("link", true);
    ASSERT_FALSE(sub);
    EXPECT_EQ(sub.error, "is a symbolic link; not followed");
}

struct NameCase {
    const char* name;
    bool posix;    // plain on POSIX
    bool windows;  // plain on Windows
};

TEST(IsPlainName, RefusesWhatTheSystemWouldTakeAsMoreThanOneName) {
    const NameCase cases[] = {
        {"SEA.SCR", true, true},
        {"FILE0000.BMP", true, true},
        {"\xCE\x98\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1.exe", true, true},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"a/b", false, false},
        {"a\\b", true, false},
        {"C:x", true, false},
        {"SEA.SCR:stream", true, false},
        {"what?", true, false},
        {"tab\there", true, false},
        {"name.", true, false},
        {"name ", true, false},
        {"CON", true, false},
        {"con.txt", true, false},
        {"NUL.SCR", true, false},
        {"COM1", true, false},
        {"lpt9.bmp", true, false},
        {"conin$.txt", true, false},
        {"CONOUT$", true, false},
        {"COM0", true, false},
        {"COM10", true, true},
        {"CONSOLE", true, true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsPlainName(c.name), OnWindows ? c.windows : c.posix) << '"' << c.name << '"';
}

TEST(FileNames, Utf8NamesReachTheFileSystemWhole) {
    ScratchFolder scratch;
    // Greek, outside every Western code page, and a character beyond the
    // Basic Multilingual Plane (a surrogate pair in UTF-16).
    const std::string name =
        "\xCE\x98\xCE\xAC\xCE\xBB\xCE\xB1\xCF\x83\xCF\x83\xCE\xB1 \xF0\x9F\x90\x9F.exe";
    const fs::path path = PathFromUtf8(name);
    EXPECT_EQ(Utf8Path(path), name);
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    auto temp = folder->CreateTemporary(".t");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(Put(temp->Content(), "fish"));
    ASSERT_TRUE(temp->Commit(name, false));
    EXPECT_EQ(Names(scratch.Path()), std::vector<std::string>{name});
    EXPECT_EQ(Contents(scratch.Path() / path), "fish");
    if constexpr (OnWindows) {
        EXPECT_EQ(path.native().size(), 14u);  // UTF-16 units
    }
}

TEST(File, ReadsWritesCutsAndMaps) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    auto temp = folder->CreateTemporary(".data");
    ASSERT_TRUE(temp);
    File& file = temp->Content();
    ASSERT_TRUE(file.WriteAt(0, "0123456789", 10));
    ASSERT_TRUE(file.WriteAt(20, "tail", 4));  // leaves a hole of zeros
    ASSERT_TRUE(file.Truncate(22));
    ASSERT_TRUE(file.Finish());
    const fs::path path = temp->Path();

    auto read = File::OpenForReading(path);
    ASSERT_TRUE(read) << read.error;
    EXPECT_TRUE(*read->IsRegular());
    EXPECT_EQ(*read->Size(), 22u);
    auto mapping = FileMapping::Map(*read, 22);
    ASSERT_TRUE(mapping) << mapping.error;
    const std::string expected = std::string("0123456789") + std::string(10, '\0') + "ta";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping->Data()), 22), expected);
    char past[4];
    EXPECT_EQ(*read->ReadAt(22, past, sizeof past), 0u);

    auto missing = File::OpenForReading(scratch.Path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error.empty());
}

// What is no regular file is refused before it is opened, and says what it
// is; the names of one file tell the same FileId.
TEST(File, OpenForReadingTakesRegularFilesOnly) {
    ScratchFolder scratch;
    auto folder = Folder::Open(scratch.Path(), false);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->OpenSubfolder("sub", true));
    auto refused = File::OpenForReading(scratch.Path() / "sub");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.KindAs<OpenFault>(), OpenFault::NotRegular);
    EXPECT_EQ(refused.error, "a folder");
    auto missing = File::OpenForReading(scratch.Path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.KindAs<OpenFault>(), OpenFault::System);

    auto temp = folder->CreateTemporary(".data");
    ASSERT_TRUE(temp);
    ASSERT_TRUE(temp->Commit("a.bin", false));
    std::error_code error;
    fs::create_hard_link(scratch.Path() / "a.bin", scratch.Path() / "b.bin", error);
    auto a = File::OpenForReading(scratch.Path() / "a.bin");
    ASSERT_TRUE(a) << a.error;
    ASSERT_TRUE(a->Id());
    EXPECT_EQ(folder->IdOf("a.bin"), *a->Id());
    if (!error) {
        EXPECT_EQ(folder->IdOf("b.bin"), *a->Id());
    }
    EXPECT_NE(folder->IdOf("sub"), *a->Id());
    EXPECT_EQ(folder->IdOf("missing"), std::nullopt);
}

// Advice for a missing folder, in the words of the system's shell.
TEST(FileNames, MakeFolderCommandFitsTheShell) {
    if (OnWindows) {
        EXPECT_EQ(MakeFolderCommand(PathFromUtf8("Z:\\nonexist\\a b")),
                  "mkdir \"Z:\\nonexist\\a b\"");
        return;
    }
    EXPECT_EQ(MakeFolderCommand("/tmp/out-1.2/x"), "mkdir -p /tmp/out-1.2/x");
    EXPECT_EQ(MakeFolderCommand("a b/it's"), "mkdir -p -- 'a b/it'\\''s'");
    EXPECT_EQ(MakeFolderCommand("-n"), "mkdir -p -- '-n'");
}

}  // namespace
}  // namespace veltrane
