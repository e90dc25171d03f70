// Greedy, lazy and price-based optimal parsing.
#include "tool/encode/parsers.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "tool/encode/match_finder.h"

namespace veltrane {

namespace {

constexpr int MaxMatches = MaxCopyLength - MinCopyLength + 1;

void InsertRange(MatchFinder& finder, size_t from, size_t to) {
    for (size_t p = from; p < to; ++p) {
        finder.Insert(p);
    }
}

MatchFinder FinderWithSpaces(const History& history, int maxChain) {
    MatchFinder finder(history, maxChain);
    InsertRange(finder, 0, std::min<size_t>(WindowFill, history.size()));
    return finder;
}

}  // namespace

void GreedyParse(const History& history, int maxChain, EntryEncoder& encoder) {
    MatchFinder finder = FinderWithSpaces(history, maxChain);
    size_t p = WindowFill;
    while (p < history.size() && !encoder.Stopped()) {
        Match m = finder.Longest(p);
        if (m.length >= MinCopyLength) {
            encoder.Copy(m.length, m.distance);
            InsertRange(finder, p, p + m.length);
            p += m.length;
        } else {
            encoder.Literal(history[p]);
            finder.Insert(p);
            ++p;
        }
    }
}

void LazyParse(const History& history, int maxChain, EntryEncoder& encoder) {
    MatchFinder finder = FinderWithSpaces(history, maxChain);
    size_t p = WindowFill;
    Match m = finder.Longest(p);
    while (p < history.size() && !encoder.Stopped()) {
        if (m.length < MinCopyLength) {
            encoder.Literal(history[p]);
            finder.Insert(p);
            ++p;
            m = finder.Longest(p);
            continue;
        }
        finder.Insert(p);
        Match next = m.length < MaxCopyLength ? finder.Longest(p + 1) : Match{0, 0};
        if (next.length > m.length) {
            // A longer match one position on: this byte goes as a literal.
            encoder.Literal(history[p]);
            ++p;
            m = next;
            continue;
        }
        encoder.Copy(m.length, m.distance);
        InsertRange(finder, p + 1, p + m.length);
        p += m.length;
        m = finder.Longest(p);
    }
}

namespace {

// Prices in 1/256 bit. A symbol's price is what the adaptive code will
// charge for it over the positions priced together rather than its code
// length of the moment: log2(root weight / leaf weight), the information of
// the symbol under the model's counts. The lengths of a Huffman code are
// whole bits that round this, and after every symbol the code follows the
// counts; pricing by the counts keeps the fractions that the rounding
// throws away (0.05% smaller over the benchmark's corpus than pricing by the
// current lengths). Integer arithmetic only, so that every build makes the
// same stream.
constexpr int PriceFractionBits = 8;
constexpr uint32_t PriceOfBit = 1u << PriceFractionBits;

// log2(x) for x >= 1 in 1/256 bit, rounded down: the integer part from the
// highest set bit, then each fraction bit by squaring the mantissa.
uint32_t Log2Price(uint32_t x) {
    const int whole = std::bit_width(x) - 1;
    uint64_t m = uint64_t{x} << (31 - whole);  // x / 2^whole in [1, 2), 31 fraction bits
    uint32_t price = static_cast<uint32_t>(whole) << PriceFractionBits;
    for (int bit = PriceFractionBits - 1; bit >= 0; --bit) {
        m = (m * m) >> 31;
        if (m >= uint64_t{2} << 31) {
            m >>= 1;
            price |= 1u << bit;
        }
    }
    return price;
}

struct Prices {
    uint32_t symbol[SymbolCount];
};

void TakePrices(const HuffmanModel& model, Prices& prices) {
    const uint32_t total = Log2Price(model.nodeWeight[RootNode]);
    for (int s = 0; s < SymbolCount; ++s) {
        const uint32_t leaf = model.nodeParent[NodeCount + s];
        prices.symbol[s] = total - Log2Price(model.nodeWeight[leaf]);
    }
}

struct PositionMatches {
    uint8_t count;
    Match match[MaxMatches];
};

struct Step {
    uint32_t cost;
    uint16_t length;  // 1 for a literal
    uint16_t distance;
};

}  // namespace

void OptimalParse(const History& history, int maxChain, int horizon, int commit,
                  EntryEncoder& encoder, EntryEncoder* greedy) {
    MatchFinder finder = FinderWithSpaces(history, maxChain);
    const size_t end = history.size();
    const size_t ring = static_cast<size_t>(horizon);
    commit = std::clamp(commit, 1, horizon);
    std::vector<PositionMatches> matches(ring);
    std::vector<Step> steps(ring + 1);
    std::vector<Step> path;
    Prices prices;
    uint32_t distancePrice[WindowSize];
    for (int d = 0; d < WindowSize; ++d) {
        distancePrice[d] = static_cast<uint32_t>(DistanceBits(d)) * PriceOfBit;
    }

    size_t p = WindowFill;
    size_t found = WindowFill;     // positions below this have their matches in the ring
    size_t greedyAt = WindowFill;  // the greedy parse's next position
    while (p < end && !encoder.Stopped()) {
        size_t stop = std::min(end, p + ring);
        for (; found < stop; ++found) {
            PositionMatches& pm = matches[found % ring];
            pm.count = static_cast<uint8_t>(finder.All(found, pm.match));
            finder.Insert(found);
            if (greedy != nullptr && found == greedyAt) {
                // The last match of the list is the longest (the nearest
                // of its length), as Longest() finds it.
                if (pm.count > 0) {
                    const Match& m = pm.match[pm.count - 1];
                    greedy->Copy(m.length, m.distance);
                    greedyAt += m.length;
                } else {
                    greedy->Literal(history[found]);
                    ++greedyAt;
                }
            }
        }
        TakePrices(encoder.Model(), prices);

        // Cheapest way to reach each position of [p, stop], copies cut at
        // stop so that every path ends there.
        size_t span = stop - p;
        steps[0].cost = 0;
        for (size_t i = 1; i <= span; ++i) {
            steps[i].cost = std::numeric_limits<uint32_t>::max();
        }
        for (size_t i = 0; i < span; ++i) {
            uint32_t base = steps[i].cost;
            uint32_t literal = base + prices.symbol[history[p + i]];
            if (literal < steps[i + 1].cost) {
                steps[i + 1] = Step{literal, 1, 0};
            }
            const PositionMatches& pm = matches[(p + i) % ring];
            int reach = static_cast<int>(std::min<size_t>(MaxCopyLength, span - i));
            int length = MinCopyLength;
            for (int k = 0; k < pm.count && length <= reach; ++k) {
                const Match& m = pm.match[k];
                uint32_t withDistance = base + distancePrice[m.distance];
                int top = std::min<int>(m.length, reach);
                for (; length <= top; ++length) {
                    uint32_t cost = withDistance + prices.symbol[length + CopyLengthBias];
                    Step& to = steps[i + static_cast<size_t>(length)];
                    if (cost < to.cost) {
                        to = Step{cost, static_cast<uint16_t>(length), m.distance};
                    }
                }
            }
        }

        path.clear();
        for (size_t i = span; i > 0; i -= steps[i].length) {
            path.push_back(steps[i]);
        }
        std::reverse(path.begin(), path.end());
        size_t limit = stop == end ? end : p + static_cast<size_t>(commit);
        for (const Step& s : path) {
            if (p >= limit) {
                break;
            }
            if (s.length == 1) {
                encoder.Literal(history[p]);
            } else {
                encoder.Copy(s.length, s.distance);
            }
            p += s.length;
        }
    }
}

}  // namespace veltrane
