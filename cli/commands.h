// The commands of `veltrane`. Each takes the arguments behind its name and
// returns the process exit code (console.h).
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace veltrane {

struct ToolContext {
    std::filesystem::path toolFolder;  // where the veltrane binary lies; the default stub is there
};

// Files the arguments name by a path the user never gave (a file made for
// the run) and how messages call them instead.
using InputLabels = std::map<std::string, std::string>;

int RunPack(const std::vector<std::string>& args, const ToolContext& context,
            const InputLabels& labels = {});
// `pack --slideshow`: the slide-show saver, its settings and pictures.
int RunPackSlideShow(const std::vector<std::string>& args, const ToolContext& context);
int RunList(const std::vector<std::string>& args);
int RunTest(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);

extern const char* const PackUsage;
extern const char* const ListUsage;
extern const char* const TestUsage;
extern const char* const ExtractUsage;

}  // namespace veltrane
