// The roll engine as the npm package's JavaScript calls it: plain C functions,
// exported by name at link time. The kinds' captions, the counts and the range
// of seeds come from the engine's own tables, so the JavaScript side holds no
// fact of the rolls. Only the first SeedUnitCount units of a text take part in
// its seed, so a text comes in as its length and those units, as arguments: a
// call costs the same for a text of any length, and the memory never grows.
// The answer depends on the seed and kind alone, so the JavaScript asks for
// each roll once and keeps it.
#include "engine/roll_list.h"
#include "engine/text_seed.h"
#include "runtime/runtime_services.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using textdice::SeedUnitCount;
static_assert(SeedUnitCount == 5, "textdice_seed and textdice_roll take the units that the seed reads");

struct Answer {
    textdice::RuntimeRandom Random; // restarted by every roll, so no roll depends on another
    textdice::RollList Results{};
    std::string Line;
};

Answer answer; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the module's one state

// What textdice_seed and textdice_roll answer for a text too short: no seed.
constexpr int NoSeed = textdice::MinTextSeed - 1;

// A text of length units whose first units (those within length) are given.
struct Text {
    std::array<char16_t, SeedUnitCount> Units;
    std::size_t Length;

    Text(std::size_t length, int u1, int u2, int u3, int u4, int u5)
        : Units{static_cast<char16_t>(u1), static_cast<char16_t>(u2), static_cast<char16_t>(u3),
                static_cast<char16_t>(u4), static_cast<char16_t>(u5)},
          Length(length < SeedUnitCount ? length : SeedUnitCount) {}

    [[nodiscard]] std::u16string_view View() const { return {Units.data(), Length}; }
};

bool IsKind(int kind) { return kind >= 0 && static_cast<std::size_t>(kind) < textdice::DiceKinds.size(); }

} // namespace

extern "C" {

std::size_t textdice_kind_count() { return textdice::DiceKinds.size(); }

// The caption of kind (its index in the engine's table), or nothing.
const char *textdice_kind_caption(int kind) {
    return IsKind(kind) ? textdice::DiceKinds[static_cast<std::size_t>(kind)].Caption.data() : nullptr;
}
std::size_t textdice_kind_caption_length(int kind) {
    return IsKind(kind) ? textdice::DiceKinds[static_cast<std::size_t>(kind)].Caption.size() : 0;
}

std::size_t textdice_roll_count() { return textdice::RollCount; }
int textdice_min_seed() { return textdice::MinTextSeed; }
int textdice_max_seed() { return textdice::MaxTextSeed; }
int textdice_no_seed() { return NoSeed; }

// The seed of a text of length units that begins with u1 to u5 (those past
// its end are ignored), or NoSeed when it is too short.
int textdice_seed(std::size_t length, int u1, int u2, int u3, int u4, int u5) {
    const auto seed = textdice::SeedFromText(Text(length, u1, u2, u3, u4, u5).View());
    return seed ? *seed : NoSeed;
}

// Rolls kind for that text: its seed, with the results and their line in
// textdice_results() and textdice_line(); NoSeed for a text too short or a
// kind not in the table, and the answer is then left as it was.
int textdice_roll(int kind, std::size_t length, int u1, int u2, int u3, int u4, int u5) {
    const Text text(length, u1, u2, u3, u4, u5);
    const auto seed = textdice::SeedFromText(text.View());
    if (!seed || !IsKind(kind)) {
        return NoSeed;
    }
    answer.Results = *textdice::RollText(text.View(), static_cast<textdice::DiceKind>(kind), answer.Random);
    answer.Line = textdice::RenderRollList(answer.Results);
    return *seed;
}

const std::int16_t *textdice_results() { return answer.Results.data(); }
const char *textdice_line() { return answer.Line.data(); }
std::size_t textdice_line_length() { return answer.Line.size(); }

} // extern "C"
