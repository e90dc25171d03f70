// Names the installer gives its entries, and the names Windows cannot hold.
#include "tool/package/target_names.h"

#include <gtest/gtest.h>

#include "naming_cases.h"

namespace veltrane {
namespace {

PayloadEntry WithExtension(const std::string& extension) {
    PayloadEntry entry{100, 1, 0, {0, 0, 0, 0}};
    for (size_t i = 0; i < extension.size() && i < 4; ++i)
        entry.extension[i] = static_cast<uint8_t>(extension[i]);
    return entry;
}

TEST(TargetNames, BasesOfTheInstallerName) {
    struct Case {
        const char* installer;
        const char* saver;
        const char* folderBase;
    };
    const Case cases[] = {
        {"setup.exe", "SETUP.SCR", "setup"},
        {"Sea.World.exe", "SEA.SCR", "Sea.World"},
        {".x.exe", ".SCR", ".x"},
        {"setup", "SETUP.SCR", "setup"},
        {"m\xC3\xBCller.exe", "M\xC3\xBCLLER.SCR", "m\xC3\xBCller"},  // only a-z are upper-cased
        {"Mixed-Case_1.EXE", "MIXED-CASE_1.SCR", "Mixed-Case_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installer);
        EXPECT_EQ(SaverFileName(c.installer), c.saver);
        EXPECT_EQ(FolderBase(c.installer), c.folderBase);
    }
}

TEST(TargetNames, EntryNamesByIndex) {
    struct Case {
        uint32_t index;
        uint16_t first;
        std::string extension;
        const char* path;
    };
    const Case cases[] = {
        {0, 9, ".TMP", "SEA.SCR"},
        {1, 9, ".TMP", "Sea.World/Sea.World.DAT"},
        {2, 9, ".TMP", "Sea.World/FILE0009.TMP"},
        {3, 9, ".TMP", "Sea.World/FILE0010.TMP"},
        {2, 0, ".BMP", "Sea.World/FILE0000.BMP"},
        {3, 9998, ".a", "Sea.World/FILE9999.a"},
        {4, 9998, ".a", "Sea.World/FILE10000.a"},
        {6, 9998, "", "Sea.World/FILE10002"},
        {2, 65535, ".x", "Sea.World/FILE65535.x"},
        {3, 65535, ".x", "Sea.World/FILE65536.x"},  // no 16-bit wrap
        {2, 9, ".TM", "Sea.World/FILE0009.TM"},
        {2, 9, std::string(".T\0X", 4), "Sea.World/FILE0009.T"},
        {2, 9, ".\xE4", "Sea.World/FILE0009.\xC3\xA4"},  // Windows-1252 shown as UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EntryRelativePath("Sea.World.exe", c.index, c.first, WithExtension(c.extension)),
                  c.path);
    }
    EXPECT_EQ(RoleOfEntry(0), EntryRole::Saver);
    EXPECT_EQ(RoleOfEntry(1), EntryRole::DataFile);
    EXPECT_EQ(RoleOfEntry(2), EntryRole::NumberedFile);
}

// The shared table of naming cases, with the module path fed as the
// installer would see it.
TEST(TargetNames, NamesAreTheInstallersOwn) {
    const PayloadEntry entry = WithExtension(".X");
    for (const naming::InstallerCase& c : naming::InstallerCases) {
        SCOPED_TRACE(c.modulePath);
        auto expect = [](const std::optional<std::string>& path, const char* expected) {
            if (expected == nullptr)
                EXPECT_FALSE(path.has_value());
            else
                EXPECT_EQ(path.value_or("(refused)"), expected);
        };
        EXPECT_EQ(SaverFileName(c.modulePath), c.saverFileName);
        EXPECT_EQ(EntryFileName(c.modulePath, 0, 9, entry), c.saverFileName);
        expect(EntryWindowsPath(c.modulePath, c.windowsDirectory, 0, 9, entry), c.saverTarget);
        expect(DataFolderWindowsPath(c.modulePath, c.windowsDirectory), c.dataFolder);
        expect(EntryWindowsPath(c.modulePath, c.windowsDirectory, 1, 9, entry), c.dataFile);
        EXPECT_EQ(UpperAscii("\\" + FolderBase(c.modulePath)), c.display);
        EXPECT_EQ(EntryRelativePath(c.modulePath, 1, 9, entry),
                  FolderBase(c.modulePath) + "/" + FolderBase(c.modulePath) + ".DAT");
    }
    for (const naming::NumberedCase& c : naming::NumberedCases) {
        SCOPED_TRACE(c.name);
        PayloadEntry numbered{100, 1, 0, {0, 0, 0, 0}};
        std::copy(c.extension, c.extension + 4, numbered.extension);
        EXPECT_EQ(EntryFileName(naming::NumberedModulePath, c.index, c.firstFileNumber, numbered),
                  c.name);
        EXPECT_EQ(EntryWindowsPath(naming::NumberedModulePath, "C:\\WINDOWS", c.index,
                                   c.firstFileNumber, numbered),
                  naming::NumberedFolder + std::string(c.name));
    }
}

TEST(TargetNames, TheHostPathIsTakenAsTheInstallersModulePath) {
    // On Windows the path starts with its drive, which POSIX has none of.
    auto withoutDrive = [](std::string path) {
        return path.size() > 1 && path[1] == ':' ? path.substr(2) : path;
    };
    EXPECT_EQ(withoutDrive(ModulePathOf("/tmp/My.Dir/setup")), "\\tmp\\My.Dir\\setup");
    EXPECT_EQ(withoutDrive(ModulePathOf("/tmp/a/../My.Dir/./setup")), "\\tmp\\My.Dir\\setup");
    std::string relative = withoutDrive(ModulePathOf("My.Dir/setup"));
    EXPECT_TRUE(relative.starts_with("\\")) << relative;
    EXPECT_TRUE(relative.ends_with("\\My.Dir\\setup")) << relative;
    EXPECT_EQ(FolderBase(ModulePathOf("/tmp/My.Dir/setup")), "My");
    // A Windows-1252 extension comes back as UTF-8, in the full path too.
    EXPECT_EQ(EntryWindowsPath("C:\\Inst\\setup.exe", "C:\\WINDOWS", 2, 9, WithExtension(".\xE4")),
              "C:\\WINDOWS\\PELLIVAR\\VELTRANE\\setup\\FILE0009.\xC3\xA4");
    // UTF-8 names count in the installer's code page: 112 two-byte letters
    // still fit where 113 do not.
    auto base = [](int letters) {
        std::string text;
        for (int i = 0; i < letters; ++i) text += "\xC3\xA4";
        return text;
    };
    PayloadEntry entry = WithExtension("");
    EXPECT_TRUE(EntryWindowsPath("C:\\I\\" + base(112) + ".exe", "C:\\WINDOWS", 1, 9, entry));
    EXPECT_FALSE(EntryWindowsPath("C:\\I\\" + base(113) + ".exe", "C:\\WINDOWS", 1, 9, entry));
}

TEST(TargetNames, NumberTexts) {
    EXPECT_EQ(NumberText(7), "0007");
    EXPECT_EQ(NumberText(123456), "123456");
}

}  // namespace
}  // namespace veltrane
