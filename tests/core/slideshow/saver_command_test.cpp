// The screen saver's command line.
#include "core/slideshow/saver_command.h"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(SaverCommand, ReadsEveryConvention) {
    struct Case {
        const char* arguments;
        SaverMode mode;
        uint32_t window;
    };
    const Case cases[] = {
        {"", SaverMode::Settings, 0},
        {"   ", SaverMode::Settings, 0},
        {"/s", SaverMode::FullScreen, 0},
        {"/S", SaverMode::FullScreen, 0},
        {"-s", SaverMode::FullScreen, 0},
        {" /s ", SaverMode::FullScreen, 0},
        {"/p 1234", SaverMode::Preview, 1234},
        {"/P:65570", SaverMode::Preview, 65570},
        {"/p   42  ", SaverMode::Preview, 42},
        {"/p 4294967295", SaverMode::Preview, 4294967295u},
        {"/c", SaverMode::Settings, 0},
        {"/c:918", SaverMode::Settings, 918},
        {"/C 77", SaverMode::Settings, 77},
        {"/c:junk", SaverMode::Settings, 0},
        // A preview without a window, and anything else, runs nothing.
        {"/p", SaverMode::Unknown, 0},
        {"/p x12", SaverMode::Unknown, 0},
        {"/p 4294967296", SaverMode::Unknown, 0},
        {"/p 12 34", SaverMode::Unknown, 0},
        {"/x", SaverMode::Unknown, 0},
        {"/s extra", SaverMode::Unknown, 0},
        {"/sx", SaverMode::Unknown, 0},
        {"s", SaverMode::Unknown, 0},
        {"/", SaverMode::Unknown, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.arguments + "\"");
        SaverCommand command = ParseSaverCommand(c.arguments);
        EXPECT_EQ(command.mode, c.mode);
        EXPECT_EQ(command.window, c.window);
    }
}

}  // namespace
}  // namespace veltrane
