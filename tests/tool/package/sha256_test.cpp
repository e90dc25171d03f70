// SHA-256 against the published examples, fed whole and in pieces that
// straddle the 64-byte blocks and the padding's boundary.
#include "tool/package/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

TEST(Sha256, KnownDigestsInAnyPieces) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the last block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(4096)}) {
            SCOPED_TRACE(std::to_string(c.message.size()) + " bytes in pieces of " +
                         std::to_string(piece));
            Sha256 hash;
            const auto* bytes = reinterpret_cast<const uint8_t*>(c.message.data());
            for (size_t at = 0; at < c.message.size(); at += piece)
                hash.Update(bytes + at, std::min(piece, c.message.size() - at));
            EXPECT_EQ(hash.FinishHex(), c.digest);
        }
    }
}

}  // namespace
}  // namespace veltrane
