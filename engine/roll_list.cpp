#include "engine/roll_list.h"

#include <algorithm>

namespace textdice {

namespace {

// Room for twenty numbers of any 16-bit value and nineteen separators.
constexpr std::size_t MaxLineLength = RollCount * MaxNumberTextLength + (RollCount - 1);

} // namespace

std::string RenderRollList(const RollList &list) {
    std::array<char, MaxLineLength> line; // written below, up to end
    char *end = line.data();
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k != 0) {
            end = std::copy(RollSeparator.begin(), RollSeparator.end(), end);
        }
        end = NumberToText(end, line.data() + line.size(), list[k]).ptr;
    }
    return {line.data(), end};
}

} // namespace textdice
