// The extraction plan: names, collisions, reserved names and which entry a
// later one replaces.
#include "tool/package/extraction_plan.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// A catalogue of entries with these extensions; `damaged` marks one entry
// whose record is unsound.
InstallerCatalogue Catalogue(uint16_t first, const std::vector<std::string>& extensions,
                             std::optional<uint32_t> damaged = std::nullopt) {
    InstallerCatalogue catalogue;
    catalogue.header.firstFileNumber = first;
    for (uint32_t i = 0; i < extensions.size(); ++i) {
        CatalogueEntry e;
        e.index = i;
        e.record = PayloadEntry{100, 1, 0, {0, 0, 0, 0}};
        for (size_t k = 0; k < extensions[i].size() && k < 4; ++k)
            e.record.extension[k] = static_cast<uint8_t>(extensions[i][k]);
        if (damaged == i)
            e.fault = CatalogueDataOutsideFile;
        catalogue.entries.push_back(e);
    }
    return catalogue;
}

TEST(ExtractionPlan, EntriesAndWhatBecomesOfThem) {
    struct Case {
        const char* what;
        const char* modulePath;
        uint16_t first;
        std::vector<std::string> extensions;
        std::optional<uint32_t> damaged;
        std::vector<std::string> paths;
        // Per entry: "w" written, "rN" replaced by entry N, "-" not intact.
        std::vector<std::string> fates;
    };
    const Case cases[] = {
        {"plain", "\\t\\Sea.World.exe", 9, {"", "", ".TMP", ".BMP"}, std::nullopt,
         {"SEA.SCR", "Sea.World/Sea.World.DAT", "Sea.World/FILE0009.TMP", "Sea.World/FILE0010.BMP"},
         {"w", "w", "w", "w"}},
        {"a numbered file that is the data file on Windows", "\\t\\FILE0009.exe", 9,
         {"", "", ".dat"}, std::nullopt,
         {"FILE0009.SCR", "FILE0009/FILE0009.DAT", "FILE0009/FILE0009.dat"},
         {"w", "r2", "w"}},
        {"three entries of one name: each replaced by the next", "\\t\\FILE0009.exe", 9,
         {"", "", ".DAT", "", ".dat"}, std::nullopt,
         {"FILE0009.SCR", "FILE0009/FILE0009.DAT", "FILE0009/FILE0009.DAT", "FILE0009/FILE0010",
          "FILE0009/FILE0011.dat"},
         {"w", "r2", "w", "w", "w"}},
        {"a damaged entry takes no name", "\\t\\FILE0009.exe", 9, {"", "", ".dat"}, 2,
         {"FILE0009.SCR", "FILE0009/FILE0009.DAT", "FILE0009/FILE0009.dat"},
         {"w", "w", "-"}},
        {"the saver never meets a data file", "\\t\\A.exe", 0, {"", "", ".SCR"}, std::nullopt,
         {"A.SCR", "A/A.DAT", "A/FILE0000.SCR"}, {"w", "w", "w"}},
        {"the installer's own path names the folder", "\\t\\My.Dir\\setup", 9, {"", ""},
         std::nullopt, {"SETUP.SCR", "My/My.DAT"}, {"w", "w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExtractionPlan plan = PlanExtraction(c.modulePath, Catalogue(c.first, c.extensions, c.damaged));
        ASSERT_EQ(plan.entries.size(), c.paths.size());
        for (size_t i = 0; i < plan.entries.size(); ++i) {
            const PlannedEntry& p = plan.entries[i];
            EXPECT_EQ(p.index, i);
            EXPECT_EQ(p.relativePath, c.paths[i]);
            EXPECT_EQ(p.inDataFolder, i != 0);
            std::string fate = !p.intact     ? "-"
                               : p.replacedBy ? "r" + std::to_string(*p.replacedBy)
                                              : "w";
            EXPECT_EQ(fate, c.fates[i]) << p.relativePath;
            EXPECT_EQ(p.Written(), fate == "w");
        }
    }
}

TEST(ExtractionPlan, NamesAndFoldersWindowsCannotCreateAreFlagged) {
    ExtractionPlan plan = PlanExtraction("\\t\\con.exe", Catalogue(9, {"", ""}));
    EXPECT_EQ(plan.entries[0].windowsProblem, "the reserved device name CON");
    EXPECT_EQ(plan.entries[1].windowsProblem, "the reserved device name CON");
    EXPECT_EQ(plan.folderProblem, "the reserved device name CON");
    EXPECT_TRUE(plan.entries[0].Written());

    // Without data entries there is no data folder to worry about.
    EXPECT_FALSE(PlanExtraction("\\t\\con.exe", Catalogue(9, {""})).folderProblem);
    plan = PlanExtraction("\\t\\x.exe", Catalogue(9, {"", "", ". "}));
    EXPECT_FALSE(plan.entries[1].windowsProblem);
    EXPECT_EQ(plan.entries[2].windowsProblem, "a name ending in a dot or a space");
}

TEST(ExtractionPlan, NamesWindowsCannotHold) {
    struct Case {
        const char* name;
        bool refused;
    };
    const Case cases[] = {
        {"SEA.SCR", false},
        {"CON.SCR", true},
        {"con", true},
        {"NUL.DAT", true},
        {"Aux", true},
        {"PRN.x.y", true},
        {"COM1.SCR", true},
        {"lpt9", true},
        {"COM0.SCR", true},
        {"conin$.SCR", true},
        {"CONOUT$", true},
        {"CONIN", false},
        {"COM10.SCR", false},
        {"CONSOLE.SCR", false},
        {"CON .SCR", true},
        {"FILE0009.", true},
        {"FILE0009. ", true},
        {".", true},
        {"..", true},
        {"", true},
        {".SCR", false},
        {"A:B.SCR", true},
        {"FILE0009.B?P", true},
        {"FILE0009.*", true},
        {"a<b", true},
        {"a>b", true},
        {"a\"b", true},
        {"a|b", true},
        {"a\\b", true},
        {"a/b", true},
        {"a\tb", true},
        {"Gr\xF6\xDF" "e.SCR", false},
        {"a;b,c=d+[e]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowsNameProblem(c.name).has_value(), c.refused);
    }
}

TEST(ExtractionPlan, CaseKeysMatchWhatWindowsTakesForOneFile) {
    EXPECT_EQ(CaseKey("FILE0009.DAT"), CaseKey("file0009.dat"));
    EXPECT_NE(CaseKey("FILE0009.DAT"), CaseKey("FILE0009.DAX"));
}

TEST(ExtractionPlan, ANumberReadsOnIntoAnExtension) {
    // FILE1000 with the extension "0" is FILE10000, the name of the entry
    // numbered 10000, 9,000 entries later; found without a table of names.
    std::vector<std::string> extensions(9003);
    extensions[2] = "0";
    ExtractionPlan plan = PlanExtraction("\\t\\x.exe", Catalogue(1000, extensions));
    EXPECT_EQ(plan.entries[2].relativePath, "x/FILE10000");
    EXPECT_EQ(plan.entries[2].replacedBy, 9002u);
    EXPECT_EQ(plan.entries[9002].relativePath, "x/FILE10000");
    EXPECT_TRUE(plan.entries[9002].Written());
    EXPECT_FALSE(plan.entries[3].replacedBy);
}

TEST(ExtractionPlan, RenamedNamesKeepTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"SEA.SCR", "SEA_2.SCR"},
        {"Sea.World.DAT", "Sea.World_2.DAT"},  // before the last dot
        {"FILE0009", "FILE0009_2"},
        {".hidden", ".hidden_2"},  // a leading dot starts no extension
    };
    for (const auto& [name, renamed] : cases) EXPECT_EQ(RenamedFileName(name, 2), renamed) << name;
}

TEST(ExtractionPlan, NamesTakenByOtherEntries) {
    // FILE1000 with the extension "0" is FILE10000, renamed FILE10000_1:
    // the name of the entry numbered 10000 with the extension "_1", 9,000
    // entries later.
    std::vector<std::string> extensions(9003);
    extensions[2] = "0";
    extensions[9002] = "_1";
    ExtractionPlan plan = PlanExtraction("\\t\\x.exe", Catalogue(1000, extensions));
    struct Case {
        bool inDataFolder;
        const char* name;
        uint32_t index;  // the entry that would take the name
        bool taken;
    };
    const Case cases[] = {
        {true, "FILE10000_1", 2, true},  // a later entry's
        {true, "file10000_1", 2, true},  // as Windows compares names
        {true, "FILE10000_1", 9002, false},  // its own
        {true, "FILE1001", 2, true},
        {true, "FILE1001_1", 3, false},
        {true, "x.DAT", 5, true},  // the data file's
        {true, "x.DAT", 1, false},
        {false, "x.DAT", 0, false},  // the saver's folder holds the saver alone
        {false, "X.SCR", 0, false},
        {true, "X.SCR", 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plan.entries.NameTaken(c.inDataFolder, c.name, c.index), c.taken)
            << c.name << " for entry " << c.index;
}

}  // namespace
}  // namespace veltrane
