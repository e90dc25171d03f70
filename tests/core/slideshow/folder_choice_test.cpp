// The data folder a saver takes among several named <base>.<anything>.
#include "core/slideshow/folder_choice.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veltrane {
namespace {

TEST(FolderChoice, NewestDataFileThenNameWhateverTheListingOrder) {
    const struct {
        const char* what;
        std::vector<FolderCandidate> candidates;
        const char* chosen;  // nullptr: none
    } cases[] = {
        {"none", {}, nullptr},
        {"one without a data file", {{"Sea.World", false, 0}}, "Sea.World"},
        {"the newest data file", {{"Sea.World", true, 100}, {"Sea.Shore", true, 200}}, "Sea.Shore"},
        {"a data file beats none",
         {{"Sea.A", false, 0}, {"Sea.World", true, 5}, {"Sea.B", false, 0}}, "Sea.World"},
        {"equal times: the first name", {{"Sea.b", true, 7}, {"sea.A", true, 7}}, "sea.A"},
        {"no data files: the first name", {{"Sea.World", false, 9}, {"Sea.Shore", false, 1}},
         "Sea.Shore"},
        {"a name before its longer form", {{"Sea.Worlds", true, 1}, {"Sea.World", true, 1}},
         "Sea.World"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool reversed : {false, true}) {
            std::vector<FolderCandidate> listed = c.candidates;
            if (reversed)
                std::reverse(listed.begin(), listed.end());
            std::optional<size_t> chosen = ChooseDataFolder(listed);
            if (!c.chosen) {
                EXPECT_FALSE(chosen);
                continue;
            }
            ASSERT_TRUE(chosen);
            EXPECT_EQ(listed[*chosen].name, c.chosen);
        }
    }
}

}  // namespace
}  // namespace veltrane
