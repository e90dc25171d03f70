// The commands of `veltrane`. Each takes the arguments behind its name and
// returns the process exit code (console.h).
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrane {

struct ToolContext {
    std::filesystem::path toolFolder;  // where the veltrane binary lies

    // Where a file that ships with the tool (the stub, the slide-show saver)
    // is looked for, in this order: beside the tool (a build tree, Windows),
    // then where an installed tool's data lies (PREFIX/bin/veltrane,
    // PREFIX/share/veltrane/).
    std::array<std::filesystem::path, 2> ShippedFilePlaces(const std::string& name) const {
        return {toolFolder / name, toolFolder.parent_path() / "share" / "veltrane" / name};
    }

    // The first of those places that holds the file.
    std::optional<std::filesystem::path> FindShippedFile(const std::string& name) const {
        std::error_code error;
        for (const std::filesystem::path& place : ShippedFilePlaces(name))
            if (std::filesystem::is_regular_file(place, error))
                return place;
        return std::nullopt;
    }
};

int RunPack(const std::vector<std::string>& args, const ToolContext& context);
int RunList(const std::vector<std::string>& args, const ToolContext& context);
int RunTest(const std::vector<std::string>& args, const ToolContext& context);
int RunExtract(const std::vector<std::string>& args, const ToolContext& context);

extern const char* const PackUsage;
extern const char* const ListUsage;
extern const char* const TestUsage;
extern const char* const ExtractUsage;

}  // namespace veltrane
