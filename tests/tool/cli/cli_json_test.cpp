// The JSON of list and test: every field of the documented schema present,
// with its type, for a sound installer, damaged ones and other files.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "cli_fixture.h"
#include "json_listing.h"
#include "tool/package/sha256.h"

namespace testtool {
namespace {

using nlohmann::json;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Sha256Of(const std::vector<uint8_t>& bytes) {
    veltrane::Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.FinishHex();
}

// The fields of docs/json-schema.md and the JSON types each may take.
enum Type { String = 1, Number = 2, Bool = 4, Null = 8, Object = 16, Array = 32 };

int TypeOf(const json& value) {
    if (value.is_string())
        return String;
    if (value.is_number())
        return Number;
    if (value.is_boolean())
        return Bool;
    if (value.is_null())
        return Null;
    return value.is_object() ? Object : Array;
}

const std::map<std::string, int> InstallerFields = {
    {"path", String},           {"fileName", String},        {"kind", String},
    {"displayName", String | Null}, {"firstFileNumber", Number | Null},
    {"payloadOffset", Number | Null}, {"checksum", Object | Null},
    {"installedSize", Number | Null}, {"slideshow", Object | Null},
    {"entries", Array},         {"intact", Bool},            {"problems", Array},
};
const std::map<std::string, int> EntryFields = {
    {"index", Number},   {"role", String},      {"path", String},
    {"name", String},    {"method", String},    {"extension", String},
    {"offset", Number},  {"storedSize", Number}, {"installedSize", Number | Null},
    {"ratio", Number | Null}, {"sha256", String | Null}, {"intact", Bool},
    {"problem", String | Null},
};

void ExpectFields(const json& object, const std::map<std::string, int>& fields) {
    ASSERT_TRUE(object.is_object()) << object;
    EXPECT_EQ(object.size(), fields.size()) << object;  // none beyond the documented ones
    for (const auto& [name, types] : fields) {
        ASSERT_TRUE(object.contains(name)) << name << " missing in " << object;
        EXPECT_NE(TypeOf(object[name]) & types, 0) << name << " in " << object;
    }
}

struct JsonCase {
    const char* what;
    std::function<void(ToolTest&)> make;  // writes x.exe
    const char* kind;
    bool intact;
    int exitCode;
    bool installedSizeKnown;
    // For each entry: its SHA-256 is known (the data expanded), else null.
    std::vector<bool> digests;
    const char* problem = "";  // part of a problem of the installer
};

class JsonTest : public ToolTest, public testing::WithParamInterface<JsonCase> {};

TEST_P(JsonTest, EveryFieldOfTheSchema) {
    const JsonCase& c = GetParam();
    c.make(*this);
    for (const char* command : {"list", "test"}) {
        SCOPED_TRACE(command);
        ToolRun run = Tool({command, "--json", "x.exe"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        json document = ParseJson(run.out);
        EXPECT_EQ(document["schemaVersion"], 1);
        EXPECT_EQ(document["command"], command);
        ASSERT_EQ(document["installers"].size(), 1u) << run.out;
        const json& installer = document["installers"][0];
        ExpectFields(installer, InstallerFields);
        EXPECT_EQ(installer["path"], "x.exe");
        EXPECT_EQ(installer["kind"], c.kind);
        EXPECT_EQ(installer["intact"], c.intact);
        EXPECT_EQ(installer["problems"].empty(), c.intact) << installer;
        EXPECT_NE(installer["problems"].dump().find(c.problem), std::string::npos) << installer;
        EXPECT_EQ(installer["installedSize"].is_number(), c.installedSizeKnown) << installer;
        ASSERT_EQ(installer["entries"].size(), c.digests.size()) << installer;
        for (size_t i = 0; i < c.digests.size(); ++i) {
            const json& entry = installer["entries"][i];
            ExpectFields(entry, EntryFields);
            EXPECT_EQ(entry["index"], i);
            EXPECT_EQ(entry["role"], i == 0 ? "saver" : i == 1 ? "data" : "numbered");
            EXPECT_EQ(entry["sha256"].is_string(), bool(c.digests[i])) << entry;
            EXPECT_EQ(entry["problem"].is_null(), entry["intact"].get<bool>()) << entry;
        }
    }
}

const JsonCase JsonCases[] = {
    {"sound", [](ToolTest& t) {
         t.PackSea();
         std::filesystem::rename(t.dir / "Sea.World.exe", t.dir / "x.exe");
     }, "installer", true, 0, true, {true, true, true}},
    {"damaged entry data", [](ToolTest& t) {
         t.HandMade("x.exe", {{Bytes("s"), 0, ""}, {{0x00, 0x00}, 100000, ""}, {Bytes("n"), 0, ".A"}});
     }, "installer", false, 2, true, {true, false, true}, "compressed stream is used up"},
    {"damaged catalogue", [](ToolTest& t) {
         t.HandMade("x.exe", {{Bytes("s"), 0, ""}, {Bytes("d"), 0, ""}, {Bytes("n"), 0, "/../"}});
     }, "installer", false, 2, false, {true, true, false}, "extension cannot end a Windows file name"},
    {"text file", [](ToolTest& t) { testfiles::WriteText(t.dir / "x.exe", "just text"); },
     "notInstaller", false, 3, false, {}, "not an executable"},
    {"stub without a payload",
     [](ToolTest& t) { testfiles::WriteBytes(t.dir / "x.exe", t.stubImage.bytes); }, "bareStub",
     false, 3, false, {}, "a stub without a payload"},
    {"missing", [](ToolTest&) {}, "unreadable", false, 2, false, {}, "cannot open"},
};

INSTANTIATE_TEST_SUITE_P(Files, JsonTest, testing::ValuesIn(JsonCases),
                         [](const testing::TestParamInfo<JsonCase>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ToolTest, JsonDigestsAreThoseOfTheInstalledFiles) {
    PackSea();
    ToolRun run = Tool({"list", "--json", "Sea.World.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    json installer = FirstInstaller(run.out);
    const std::vector<uint8_t>* inputs[] = {&saver, &data, &picture};
    std::vector<uint8_t> file = testfiles::ReadBytes(dir / "Sea.World.exe");
    for (size_t i = 0; i < 3; ++i) {
        const json& entry = installer["entries"][i];
        EXPECT_EQ(entry["sha256"], Sha256Of(*inputs[i])) << entry;
        // A stored entry's bytes lie at its offset.
        if (entry["method"] == "stored") {
            size_t offset = entry["offset"].get<size_t>();
            EXPECT_EQ(std::vector<uint8_t>(file.begin() + static_cast<long>(offset),
                                           file.begin() + static_cast<long>(offset + inputs[i]->size())),
                      *inputs[i]);
        }
    }
    EXPECT_EQ(installer["installedSize"], saver.size() + data.size() + picture.size());

    // test --json with a selection holds the selected entries alone; several
    // installers are one document.
    run = Tool({"test", "--json", "-e", "*.bmp", "Sea.World.exe", "Sea.World.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    json document = ParseJson(run.out);
    ASSERT_EQ(document["installers"].size(), 2u);
    ASSERT_EQ(document["installers"][1]["entries"].size(), 1u);
    EXPECT_EQ(document["installers"][1]["entries"][0]["sha256"], Sha256Of(picture));
}

}  // namespace
}  // namespace testtool
