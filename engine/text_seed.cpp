#include "engine/text_seed.h"

#include "runtime/runtime_services.h"

#include <array>

namespace textdice {

// Integer form of x - Fix(x / 100) * 100, which gives the same value for every
// 16-bit code (C++ division truncates toward zero).
std::int16_t ReduceCode(std::int16_t code) { return static_cast<std::int16_t>(code % 100); }

std::optional<TextSeed> SeedFromText(std::u16string_view text) {
    if (text.size() < SeedUnitCount) {
        return std::nullopt;
    }
    std::array<std::int16_t, SeedUnitCount> reduced{};
    for (std::size_t p = 0; p < SeedUnitCount; ++p) {
        reduced[p] = ReduceCode(WideCharCode(text[p]));
    }
    TextSeed seed = AddIntegers(reduced[1], reduced[0]);
    for (std::size_t p = 2; p < SeedUnitCount; ++p) {
        seed = AddIntegers(seed, reduced[p]);
    }
    return seed;
}

} // namespace textdice
