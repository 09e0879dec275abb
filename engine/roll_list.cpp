/*
 * Rolls and keeps each seed's answers, and renders a result list as one line. SeedAnswers::Of
 * checks the seed, maps it and the kind to one slot, and rolls that slot through RollSeed only on
 * its first request.
 */
#include "engine/roll_list.h"

#include <algorithm>
#include <stdexcept>

namespace textdice {

namespace {

// Room for twenty numbers of any 16-bit value and nineteen separators.
constexpr std::size_t MaxLineLength = RollCount * MaxNumberTextLength + (RollCount - 1);

} // namespace

const RollList &SeedAnswers::Of(TextSeed seed, DiceKind kind) {
    if (seed < MinTextSeed || seed > MaxTextSeed) {
        throw std::out_of_range("no text has this seed");
    }
    // Seeds run first and the three kinds within each seed: seed -495 of TwoD6 is slot 1, and seed
    // 495 of OneD10 is slot 2972, the last of Count.
    const std::size_t at =
        static_cast<std::size_t>(seed - MinTextSeed) * DiceKinds.size() + static_cast<std::size_t>(kind);
    // Checking the flag, not the list, is what tells an unrolled slot from one already filled.
    if (!rolled_.at(at)) {
        lists_.at(at) = RollSeed(seed, kind, random_);
        rolled_.at(at) = true;
    }
    return lists_.at(at);
}

std::string RenderRollList(const RollList &list) {
    std::array<char, MaxLineLength> line; // written below, up to end
    char *end = line.data();
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k != 0) {
            // The separator goes before every number but the first.
            end = std::copy(RollSeparator.begin(), RollSeparator.end(), end);
        }
        end = NumberToText(end, line.data() + line.size(), list[k]).ptr;
    }
    return {line.data(), end};
}

} // namespace textdice
