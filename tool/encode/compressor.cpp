// Levels: which parser and how hard the match finder looks.
#include "tool/encode/compressor.h"

#include <algorithm>

#include "tool/encode/history.h"
#include "tool/encode/parsers.h"

namespace veltrane {

namespace {

enum class Parser { Greedy, Lazy, Optimal };

struct LevelSettings {
    Parser parser;
    int maxChain;
};

// Candidates a search may examine: a window holds 4096 positions, so
// AllSources sees every source (an exact search).
constexpr int AllSources = WindowSize;

constexpr LevelSettings Levels[] = {
    {Parser::Greedy, 4},   {Parser::Greedy, 16},   {Parser::Greedy, 64},
    {Parser::Lazy, 16},    {Parser::Lazy, 64},     {Parser::Lazy, 256},
    {Parser::Optimal, 64}, {Parser::Optimal, 256}, {Parser::Optimal, AllSources},
};

// The optimal parse prices 8192 positions at a time and writes the first
// 4096 of its path before pricing again from the updated model.
constexpr int OptimalHorizon = 8192;
constexpr int OptimalCommit = 4096;

// Runs one parse into sink (nullptr: measure only); the stream's length, or
// nullopt when the sink stopped it.
std::optional<uint64_t> Run(const History& history, LevelSettings settings, CompressedSink* sink,
                            std::function<void(uint64_t)> reached = {}) {
    EntryEncoder encoder(sink, std::move(reached));
    switch (settings.parser) {
        case Parser::Greedy:
            GreedyParse(history, settings.maxChain, encoder);
            break;
        case Parser::Lazy:
            LazyParse(history, settings.maxChain, encoder);
            break;
        case Parser::Optimal:
            OptimalParse(history, settings.maxChain, OptimalHorizon, OptimalCommit, encoder);
            break;
    }
    if (!encoder.Finish()) {
        return std::nullopt;
    }
    return encoder.ByteCount();
}

// Progress over several parses of one input: each parse has a share of the
// work after its parser's rough cost per byte.
class PassProgress {
  public:
    PassProgress(const std::function<void(uint64_t, uint64_t)>& progress, uint64_t size,
                 std::span<const LevelSettings> passes)
        : progress_(progress), size_(size) {
        for (const LevelSettings& pass : passes) {
            total_ += Cost(pass);
        }
    }

    // The reporter for the next parse, of the given settings.
    std::function<void(uint64_t)> Next(LevelSettings settings) {
        if (!progress_) {
            return {};
        }
        const uint64_t before = done_;
        const uint64_t share = Cost(settings);
        done_ += share;
        return [this, before, share](uint64_t encoded) {
            const uint64_t units = before * size_ + share * encoded;
            progress_(units / total_, size_);
        };
    }

  private:
    static uint64_t Cost(LevelSettings settings) {
        switch (settings.parser) {
            case Parser::Greedy:
                return 1;
            case Parser::Lazy:
                return 2;
            case Parser::Optimal:
                return 6;
        }
        return 1;
    }

    const std::function<void(uint64_t, uint64_t)>& progress_;
    uint64_t size_;
    uint64_t total_ = 0;
    uint64_t done_ = 0;
};

}  // namespace

std::optional<uint64_t> CompressEntry(
    std::span<const uint8_t> input, int level, CompressedSink& sink,
    const std::function<void(uint64_t done, uint64_t total)>& progress) {
    if (input.empty()) {
        return 0;
    }
    level = std::clamp(level, MinLevel, MaxLevel);
    const History history(input);
    const LevelSettings settings = Levels[level - 1];
    if (level != MaxLevel) {
        PassProgress passes(progress, input.size(), {&settings, 1});
        return Run(history, settings, &sink, passes.Next(settings));
    }
    // The adaptive code can make a parse that looked cheaper come out
    // longer; the smallest level never loses to the simpler parsers: level
    // 1, the lazy parse of level 6 and the longest-match parse (greedy over
    // the exact match finder). The first two are measured first, the
    // optimal parse is written while the longest-match parse is measured
    // from the same searches, and the smallest of the three is written over
    // it where it is smaller. (A stream the sink stopped is followed by the
    // smaller of the first two: the longest-match parse stopped with it.)
    const LevelSettings others[] = {Levels[0], Levels[5]};
    const LevelSettings longest{Parser::Greedy, settings.maxChain};
    const LevelSettings all[] = {others[0], others[1], settings};
    PassProgress passes(progress, input.size(), all);
    const LevelSettings* cheapest = nullptr;
    uint64_t cheapestLength = 0;
    auto consider = [&](const LevelSettings& candidate, uint64_t length) {
        if (cheapest == nullptr || length < cheapestLength) {
            cheapest = &candidate;
            cheapestLength = length;
        }
    };
    for (const LevelSettings& other : others) {
        consider(other, *Run(history, other, nullptr, passes.Next(other)));
    }
    EntryEncoder best(&sink, passes.Next(settings));
    EntryEncoder greedy(nullptr);
    OptimalParse(history, settings.maxChain, OptimalHorizon, OptimalCommit, best, &greedy);
    if (best.Finish()) {
        greedy.Finish();
        consider(longest, greedy.ByteCount());
        if (best.ByteCount() <= cheapestLength) {
            return best.ByteCount();
        }
    }
    return Run(history, *cheapest, &sink);
}

std::vector<uint8_t> CompressLongestMatches(std::span<const uint8_t> input) {
    MemorySink sink;
    std::optional<uint64_t> length = 0;
    if (!input.empty()) {
        const History history(input);
        length = Run(history, {Parser::Greedy, AllSources}, &sink);
    }
    return sink.Take(length.value_or(0));
}

std::vector<uint8_t> CompressEntry(std::span<const uint8_t> input, int level) {
    MemorySink sink;
    std::optional<uint64_t> length = CompressEntry(input, level, sink);
    return sink.Take(length.value_or(0));
}

}  // namespace veltrane
