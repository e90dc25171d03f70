// The shared table of authoring and reading cases (tests/cases/
// verdict_cases.json) through the CLI: `pack --dry-run` says every
// diagnostic of the authoring core in its words and refuses what the core
// refuses; `test` ends as the reader's verdict says. The Studio's bindings
// run the same table (tests/studio/verdict_cases.test.mjs).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "tool/package/installer_verdict.h"
#include "tool/package/pack_checks.h"
#include "tool/package/sha256.h"

namespace testtool {
namespace {

using nlohmann::json;
using namespace veltrane;

json Cases() {
    std::ifstream in(VELTRANE_CASES);
    return json::parse(in);
}

// The bytes an input's content stands for.
std::vector<uint8_t> Content(const std::string& spec) {
    std::vector<uint8_t> bytes;
    auto program = [&](uint16_t machine) {
        bytes.assign(256, 'x');
        std::fill(bytes.begin(), bytes.begin() + 64, 0);
        bytes[0] = 'M';
        bytes[1] = 'Z';
        bytes[60] = 64;
        const uint8_t signature[] = {'P', 'E', 0, 0, static_cast<uint8_t>(machine & 0xFF),
                                     static_cast<uint8_t>(machine >> 8)};
        std::copy(std::begin(signature), std::end(signature), bytes.begin() + 64);
    };
    if (spec == "saver")
        program(0x14C);
    else if (spec.starts_with("machine:"))
        program(static_cast<uint16_t>(std::stoul(spec.substr(8), nullptr, 16)));
    else if (spec == "mz")
        bytes = {'M', 'Z', ' ', 'a', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm'};
    else if (spec == "jpeg")
        bytes = {0xFF, 0xD8, 0xFF, 0xE0, 'J', 'F', 'I', 'F', 0};
    else if (spec.starts_with("text:"))
        bytes.assign(spec.begin() + 5, spec.end());
    return bytes;
}

bool ForCli(const json& c) {
    if (!c.contains("faces"))
        return true;
    const auto& faces = c["faces"];
    return std::find(faces.begin(), faces.end(), "cli") != faces.end();
}

std::vector<std::string> SortedCodes(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> codes;
    for (const Diagnostic& d : diagnostics) codes.push_back(d.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

class VerdictCases : public ToolTest {};

TEST_F(VerdictCases, AuthoringThroughPack) {
    const json cases = Cases();
    for (const json& c : cases["authoring"]) {
        if (!ForCli(c))
            continue;
        SCOPED_TRACE(c["name"].get<std::string>());
        PackRequest request;
        request.output = dir / c["installerName"].get<std::string>();
        request.stub = dir / "stub.exe";
        request.displayName = c["displayName"].get<std::string>();
        request.firstFileNumber = c["firstFileNumber"].get<uint16_t>();
        std::vector<std::string> files;
        std::vector<std::string> captions;
        for (size_t i = 0; i < c["inputs"].size(); ++i) {
            const json& in = c["inputs"][i];
            const std::string name = "in" + std::to_string(i) + (in["content"] == "jpeg" ? ".jpg" : "");
            testfiles::WriteBytes(dir / name, Content(in["content"]));
            PackInput input;
            input.path = dir / name;
            input.extension = in.value("extension", "");
            input.label = name;
            request.inputs.push_back(input);
            if (i >= 2 && !in.contains("caption"))
                files.push_back("--ext=" + input.extension);
            if (in.contains("caption")) {
                files.push_back("--caption=" + in["caption"].get<std::string>());
                captions.push_back(in["caption"]);
            }
            files.push_back(name);
        }
        // The core as pack asks it, the slide show's captions and its
        // pictures' digests added.
        AuthoringRequest asked = AuthoringRequestOf(request);
        for (size_t i = 0; i < c["inputs"].size(); ++i)
            if (const json& in = c["inputs"][i]; in.contains("caption")) {
                asked.inputs[i].caption = in["caption"].get<std::string>();
                const std::vector<uint8_t> bytes = Content(in["content"]);
                Sha256 hash;
                hash.Update(bytes.data(), bytes.size());
                asked.inputs[i].contentDigest = hash.FinishHex();
            }
        const InstallPlan plan = PlanInstallation(asked);
        EXPECT_EQ(SortedCodes(plan.diagnostics), c["codes"].get<std::vector<std::string>>());
        if (c.contains("targets")) {
            std::vector<std::string> targets;
            for (const PlannedTarget& t : plan.targets) targets.push_back(t.path);
            EXPECT_EQ(targets, c["targets"].get<std::vector<std::string>>());
        }
        if (c.contains("change")) {
            EXPECT_EQ(plan.diagnostics.at(0).Param("change"), c["change"].get<std::string>());
        }
        if (c.contains("other")) {
            EXPECT_EQ(plan.diagnostics.at(0).Param("other"), std::to_string(c["other"].get<int>()));
        }

        std::vector<std::string> args = {"pack", "-n", "-o", c["installerName"], "--stub",
                                         "stub.exe", "--name", c["displayName"]};
        if (!captions.empty()) {
            // A slide show: the first input is its saver, the pictures follow
            // (kept with --force: they are a JPEG's first bytes only).
            args.insert(args.begin() + 1, {"--slideshow", "--force"});
            args.insert(args.end(), {"--saver", "in0"});
            files.erase(files.begin(), files.begin() + 2);
        }
        args.insert(args.end(), files.begin(), files.end());
        ToolRun run = Tool(args);
        EXPECT_EQ(run.exitCode, plan.Refuses(false) ? 2 : 0) << run.err;
        std::vector<std::string> names;
        for (const PackInput& input : request.inputs) names.push_back(input.label);
        for (const Diagnostic& d : plan.diagnostics) {
            const std::string said = DiagnosticText(d, names, c["installerName"]);
            EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
        }
    }
}

// An installer packed from a saver, a data file and two numbered files,
// changed as a reading case says.
std::vector<uint8_t> Changed(ToolTest& t, const std::string& change) {
    const std::vector<uint8_t> noise = testfiles::NoiseData(3000, 21);
    testfiles::WriteBytes(t.dir / "noise.bmp", noise);
    ToolRun run = t.Tool({"pack", "-q", "-o", "Read.exe", "--stub", "stub.exe", "--name", "Read",
                          "sea.scr", "sea.dat", "pic.bmp", "--ext=.BMP", "noise.bmp"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint8_t> bytes = testfiles::ReadBytes(t.dir / "Read.exe");
    auto le = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes[at + static_cast<size_t>(i)];
        return v;
    };
    if (change == "flipEntry")
        bytes[bytes.size() - 100] ^= 0x40;
    else if (change == "flipStub") {
        const uint32_t pe = le(60, 4);
        bytes[le(pe + 24 + le(pe + 20, 2) + 20, 4) + 1] ^= 0x01;
    } else if (change == "flipCatalogue") {
        auto file = MappedFile::Open(t.dir / "Read.exe");
        const uint32_t payload = ReadInstallerCatalogue(*file)->payloadOffset;
        bytes[payload + PayloadHeaderSize + 2 * PayloadEntrySize + 13] ^= 0x20;
    } else if (change == "cut") {
        bytes.resize(bytes.size() - 300);
    } else if (change == "overlap") {
        auto file = MappedFile::Open(t.dir / "Read.exe");
        const uint32_t record = ReadInstallerCatalogue(*file)->payloadOffset + PayloadHeaderSize;
        for (uint32_t i = 0; i < 4; ++i)
            bytes[record + 2 * PayloadEntrySize + i] = bytes[record + 3 * PayloadEntrySize + i];
        const uint32_t pe = le(60, 4);
        std::fill_n(bytes.begin() + pe + 24 + 64, 4, 0);
    } else if (change == "stub")
        bytes = t.stubImage.bytes;
    else if (change == "empty")
        bytes.clear();
    else if (change == "zeros")
        bytes.assign(1 << 20, 0);
    else if (change == "mzOnly")
        bytes = Content("mz");
    else if (change == "otherProgram")
        bytes = Content("saver");
    return bytes;
}

TEST_F(VerdictCases, ReadingThroughTest) {
    const json cases = Cases();
    int number = 0;
    for (const json& c : cases["reading"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        testfiles::WriteBytes(dir / "Case.exe", Changed(*this, c["change"]));
        auto file = MappedFile::Open(dir / "Case.exe");
        ASSERT_TRUE(file) << file.error;
        const InstallerVerdict verdict = JudgeInstaller(*file);
        EXPECT_EQ(verdict.verdict, c["verdict"].get<std::string>());
        EXPECT_EQ(SortedCodes(verdict.diagnostics), c["codes"].get<std::vector<std::string>>());
        if (c.contains("reason")) {
            EXPECT_EQ(verdict.diagnostics.at(0).Param("reason"), c["reason"].get<std::string>());
        }
        ToolRun run = Tool({"test", "-v", "Case.exe"});
        EXPECT_EQ(run.exitCode, c["exit"].get<int>()) << run.err;
        // list, test and extract say the reader's findings in the same words
        // and end the same way; test and extract add what their walk finds.
        ToolRun list = Tool({"list", "-q", "-v", "Case.exe"});
        ToolRun extract =
            Tool({"extract", "-q", "-v", "-d", "out" + std::to_string(++number), "Case.exe"});
        EXPECT_EQ(list.exitCode, c["exit"].get<int>()) << list.err;
        EXPECT_EQ(extract.exitCode, c["exit"].get<int>()) << extract.err;
        std::istringstream said(list.err);
        for (std::string line; std::getline(said, line);) {
            EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
            EXPECT_NE(extract.err.find(line), std::string::npos) << line << "\n" << extract.err;
        }
        if (c["verdict"] == "changed") {
            EXPECT_NE(run.err.find("changed after it was packed"), std::string::npos) << run.err;
        }
        if (c.value("reason", "") == "noMz") {
            EXPECT_NE(run.err.find("no MZ header"), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace testtool
