// The PE checksum as the reading commands use it: a table of installers
// changed after packing, each seen by list, test and extract, and a signed
// installer that still verifies.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>

#include "cli_fixture.h"
#include "tool/pe/pe_image.h"
#include "tool/pe/stub_check.h"

namespace testtool {
namespace {

using testfiles::ReadBytes;
using testfiles::WriteBytes;

struct Change {
    const char* what;
    // Changes the bytes of a freshly packed Sea.World.exe.
    std::function<void(std::vector<uint8_t>&)> apply;
    const char* listState;  // what `list` says of the checksum
    bool keepsData = true;  // the data file is still whole in the file
};

uint32_t PayloadOffset(const std::vector<uint8_t>& bytes) {
    return veltrane::CheckStub(bytes).value.value_or(0);
}

size_t ChecksumField(const std::vector<uint8_t>& bytes) {
    return veltrane::ParsePeImage(bytes)->OptionalHeaderOffset() + veltrane::OptCheckSum;
}

const Change Changes[] = {
    {"nothing", [](std::vector<uint8_t>&) {}, "valid ("},
    {"one bit of the last byte", [](std::vector<uint8_t>& b) { b.back() ^= 0x01; }, "MISMATCH"},
    {"one bit of the display name",
     [](std::vector<uint8_t>& b) { b[PayloadOffset(b)] ^= 0x20; }, "MISMATCH"},
    {"one bit of the headers", [](std::vector<uint8_t>& b) { b[2] ^= 0x80; }, "MISMATCH"},
    {"a byte appended", [](std::vector<uint8_t>& b) { b.push_back(0); }, "MISMATCH"},
    // Cut inside the catalogue, where the stub's last section still had
    // bytes: the image no longer parses, yet the checksum in its headers is
    // checked all the same.
    {"cut inside the catalogue",
     [](std::vector<uint8_t>& b) {
         b.resize(PayloadOffset(b) + 40);
         EXPECT_FALSE(veltrane::ParsePeImage(b));
     },
     "MISMATCH", false},
    {"the checksum itself", [](std::vector<uint8_t>& b) { b[ChecksumField(b)] ^= 0x01; },
     "MISMATCH"},
    // A writer that knows nothing of checksums leaves 0: nothing to check.
    {"a stored byte, checksum cleared",
     [](std::vector<uint8_t>& b) {
         b.back() ^= 0x01;
         std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(ChecksumField(b)), 4, 0);
     },
     "absent"},
};

class ChangedInstaller : public ToolTest, public testing::WithParamInterface<Change> {};

TEST_P(ChangedInstaller, IsSeenByEveryReader) {
    const Change& change = GetParam();
    // Stored entries, so that a changed data byte is no fault of its stream.
    ToolRun packed = Tool({"pack", "-q", "--stored", "-o", "Sea.World.exe", "--stub", "stub.exe",
                           "--name", "Sea World", "sea.scr", "sea.dat", "pic.bmp"});
    ASSERT_EQ(packed.exitCode, 0) << packed.err;
    std::vector<uint8_t> bytes = ReadBytes(dir / "Sea.World.exe");
    change.apply(bytes);
    WriteBytes(dir / "Sea.World.exe", bytes);
    const bool mismatch = std::string(change.listState) == "MISMATCH";

    ToolRun list = Tool({"list", "Sea.World.exe"});
    EXPECT_NE(list.out.find(std::string("PE checksum:       ") + change.listState),
              std::string::npos)
        << list.out;
    EXPECT_EQ(list.exitCode, mismatch ? 2 : 0) << list.err;
    ToolRun json = Tool({"list", "--json", "Sea.World.exe"});
    const char* state = mismatch ? "mismatch" : change.listState[0] == 'v' ? "valid" : "absent";
    EXPECT_NE(json.out.find(std::string("\"checksum\": {\"state\": \"") + state + "\""),
              std::string::npos)
        << json.out;

    ToolRun test = Tool({"test", "Sea.World.exe"});
    EXPECT_EQ(test.exitCode, mismatch ? 2 : 0) << test.err;
    EXPECT_EQ(test.err.find("PE checksum check failed") != std::string::npos, mismatch)
        << test.err;

    // Nothing is written from a file whose checksum fails, unless forced.
    ToolRun extract = Tool({"extract", "-q", "-d", "out", "Sea.World.exe"});
    EXPECT_EQ(extract.exitCode, mismatch ? 2 : 0) << extract.err;
    EXPECT_EQ(std::filesystem::exists(dir / "out"), !mismatch);
    if (mismatch) {
        EXPECT_NE(extract.err.find("nothing is written"), std::string::npos) << extract.err;
        ToolRun forced = Tool({"extract", "-q", "--force", "-d", "out", "Sea.World.exe"});
        EXPECT_EQ(forced.exitCode, 2) << forced.err;
        if (change.keepsData) {
            EXPECT_EQ(ReadBytes(dir / "out/Sea.World/Sea.World.DAT"), data);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedInstaller, testing::ValuesIn(Changes),
                         [](const testing::TestParamInfo<Change>& param) {
                             std::string name;
                             for (const char* p = param.param.what; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Runs a shell command in `cwd`; its exit status.
int Shell(const std::string& command, const std::filesystem::path& cwd) {
    std::string line = "cd '" + cwd.string() + "' && " + command + " >shell.log 2>&1";
    int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ToolTest, SignedInstallerStillVerifies) {
    // Authenticode appends a certificate table; the signer sets the checksum
    // over the signed file, which the tool then checks like any other.
    if (Shell("command -v osslsigncode && command -v openssl", dir.Path()) != 0)
        GTEST_SKIP() << "osslsigncode and openssl are needed: run scripts/setup.sh";
    PackSea();
    ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "
                    "'/CN=Veltrane throwaway signer' -keyout signer.key -out signer.crt",
                    dir.Path()),
              0);
    ASSERT_EQ(Shell("osslsigncode sign -certs signer.crt -key signer.key -n 'Sea World' "
                    "-in Sea.World.exe -out signed.exe",
                    dir.Path()),
              0)
        << [&] {
               std::vector<uint8_t> log = ReadBytes(dir / "shell.log");
               return std::string(log.begin(), log.end());
           }();
    std::vector<uint8_t> signedBytes = ReadBytes(dir / "signed.exe");
    ASSERT_GT(signedBytes.size(), std::filesystem::file_size(dir / "Sea.World.exe"));

    ToolRun test = Tool({"test", "signed.exe"});
    EXPECT_EQ(test.exitCode, 0) << test.err;
    ToolRun list = Tool({"list", "signed.exe"});
    EXPECT_NE(list.out.find("PE checksum:       valid"), std::string::npos) << list.out;

    // One bit of the signed file changed is seen as well.
    signedBytes[std::filesystem::file_size(dir / "Sea.World.exe") / 2] ^= 0x01;
    WriteBytes(dir / "signed.exe", signedBytes);
    test = Tool({"test", "signed.exe"});
    EXPECT_EQ(test.exitCode, 2);
    EXPECT_NE(test.err.find("PE checksum check failed"), std::string::npos) << test.err;
}

}  // namespace
}  // namespace testtool
