// Hash-chain match finding over the window of the compressed entry format.
#include "tool/encode/match_finder.h"

#include <algorithm>

namespace veltrane {

MatchFinder::MatchFinder(const History& history, int maxChain)
    : history_(history),
      maxChain_(std::max(1, maxChain)),
      head_(size_t{1} << HashBits, None),
      prev_(WindowSize, None),
      skip_(WindowSize, None) {}

void MatchFinder::Insert(size_t p) {
    if (p + MinCopyLength > history_.size()) {
        return;  // too close to the end to begin a match
    }
    // The stretch of p reaches through p + 2: breaks up to there count.
    for (; checkedUpTo_ <= p + 2; ++checkedUpTo_) {
        size_t i = checkedUpTo_;
        if (i < static_cast<size_t>(Period) || history_[i] != history_[i - Period]) {
            lastBreak_ = static_cast<int64_t>(i);
        }
    }
    uint32_t h = Hash(p);
    uint32_t prev = head_[h];
    prev_[p & WindowMask] = prev;
    // A previous position whose bytes repeat on through p + 2 lies in p's
    // stretch: its own jump serves p too.
    bool inStretch = prev != None && p - prev <= static_cast<size_t>(WindowSize) &&
                     static_cast<int64_t>(prev) > lastBreak_ - Period;
    skip_[p & WindowMask] = inStretch ? skip_[prev & WindowMask] : prev;
    head_[h] = static_cast<uint32_t>(p);
}

template <typename Found>
void MatchFinder::Walk(size_t p, Found found) const {
    size_t left = history_.size() - p;
    if (left < static_cast<size_t>(MinCopyLength)) {
        return;
    }
    int limit = static_cast<int>(std::min<size_t>(left, MaxCopyLength));
    const uint8_t* here = history_.At(p);
    int best = MinCopyLength - 1;
    uint32_t candidate = head_[Hash(p)];
    // Without a cap the window alone ends the walk: None lies beyond it too.
    int chain = maxChain_ >= WindowSize ? -1 : maxChain_;
    // How far the bytes at p repeat with period 3; stretches are jumped
    // over (exact searches only) once a match that long is found.
    int repeat = Period;
    while (repeat < limit && here[repeat] == here[repeat - Period]) {
        ++repeat;
    }
    const bool jumps = chain < 0 && repeat < limit;
    for (;;) {
        // In 64 bits, so that None lies beyond the window where size_t has
        // 32 bits too (p - None would wrap to p + 1 there).
        uint64_t back = uint64_t{p} - candidate;
        if (back > static_cast<uint64_t>(WindowSize)) {
            break;  // beyond the window (or None); older ones are farther still
        }
        const uint8_t* there = history_.At(candidate);
        if (jumps && best >= repeat && there[repeat] == there[repeat - Period] &&
            std::equal(there, there + repeat, here)) {
            // This source and every earlier one of its stretch match exactly
            // `repeat` bytes at most.
            candidate = skip_[static_cast<size_t>(candidate) & WindowMask];
            continue;
        }
        // The byte that would make this match longer than the best decides
        // most candidates at once.
        if (there[best] == here[best]) {
            int length = 0;
            while (length < limit && there[length] == here[length]) {
                ++length;
            }
            if (length > best) {
                best = length;
                found(length, static_cast<int>(back - 1));
                if (length == limit) {
                    return;
                }
            }
        }
        if (chain > 0 && --chain == 0) {
            break;
        }
        candidate = prev_[static_cast<size_t>(candidate) & WindowMask];
    }
}

Match MatchFinder::Longest(size_t p) const {
    Match match{0, 0};
    Walk(p, [&](int length, int distance) {
        match = Match{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    });
    return match;
}

int MatchFinder::All(size_t p, Match* out) const {
    int count = 0;
    Walk(p, [&](int length, int distance) {
        out[count++] = Match{static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
    });
    return count;
}

}  // namespace veltrane
