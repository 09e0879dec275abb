// The seed that a text gives: the first five UTF-16 units, each reduced to a
// code from -99 to 99, summed. 991 seeds in all, so many texts share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace textdice {

using TextSeed = std::int16_t;

// Units of the text that take part in the seed; shorter texts have none.
inline constexpr std::size_t SeedUnitCount = 5;
inline constexpr TextSeed MinTextSeed = -495;
inline constexpr TextSeed MaxTextSeed = 495;
inline constexpr std::size_t TextSeedCount = MaxTextSeed - MinTextSeed + 1;

// The remainder of code / 100 with the quotient truncated: keeps code's sign.
std::int16_t ReduceCode(std::int16_t code);

// The text's seed, or nothing when the text has fewer than five units.
std::optional<TextSeed> SeedFromText(std::u16string_view text);

} // namespace textdice
