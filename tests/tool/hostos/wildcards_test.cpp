// Wildcards in operands, as veltrane.exe expands them (here on every system,
// and under Wine for the Windows build).
#include "tool/hostos/wildcards.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tool/hostos/file_names.h"

namespace veltrane {
namespace {

namespace fs = std::filesystem;

TEST(Wildcards, MatchAs7ZipDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.exe", "Sea.exe", true},
        {"*.exe", "SEA.EXE", true},
        {"*.exe", "sea.exe.bak", false},
        {"*.exe", ".exe", true},
        {"*.*", "README", false},  // not MS-DOS's "every name"
        {"*.*", "a.b.c", true},
        {"*", "README", true},
        {"?.bmp", "a.bmp", true},
        {"?.bmp", "ab.bmp", false},
        {"?.bmp", "\xC3\xBC.bmp", true},  // one character, two bytes
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"Sea?World.exe", "Sea.World.exe", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

class WildcardFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("veltrane-wildcards-" + std::to_string(random()));
        fs::create_directories(folder_ / "sub.exe");  // a folder: never matched
        for (const char* name : {"b.exe", "A.exe", "c.EXE", "notes.txt"})
            std::ofstream(folder_ / name) << name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Folder() const { return Utf8Path(folder_) + "/"; }
    fs::path folder_;
};

TEST_F(WildcardFolder, ExpandsToTheSortedFilesWithTheFolderAsWritten) {
    auto files = ExpandWildcards(Folder() + "*.exe");
    ASSERT_TRUE(files) << files.error;
    EXPECT_EQ(*files, (std::vector<std::string>{Folder() + "A.exe", Folder() + "b.exe",
                                                Folder() + "c.EXE"}));
    auto plain = ExpandWildcards(Folder() + "notes.txt");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, std::vector<std::string>{Folder() + "notes.txt"});
}

TEST_F(WildcardFolder, NamesWhatCannotExpand) {
    struct Case {
        std::string operand;
        const char* message;
    };
    const Case cases[] = {
        {Folder() + "*.zip", ": no file matches"},
        {Folder() + "*/a.exe", ": wildcards are taken only in the last part of a path"},
        {Folder() + "missing/*.exe", ": cannot read the folder"},
    };
    for (const Case& c : cases) {
        auto files = ExpandWildcards(c.operand);
        ASSERT_FALSE(files) << c.operand;
        EXPECT_EQ(files.error.find(c.operand), 0u) << files.error;
        EXPECT_NE(files.error.find(c.message), std::string::npos) << files.error;
    }
}

// On POSIX the shell has expanded them: a '*' that reaches the program is
// part of a name.
TEST_F(WildcardFolder, OperandsExpandOnlyWhereNoShellDid) {
    auto operands = ExpandOperands({Folder() + "*.txt"});
    ASSERT_TRUE(operands) << operands.error;
    EXPECT_EQ(*operands, std::vector<std::string>{
                             Folder() + (ShellExpandsWildcards() ? "*.txt" : "notes.txt")});
}

}  // namespace
}  // namespace veltrane
