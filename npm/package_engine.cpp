// The roll engine as the npm package's JavaScript calls it: plain C functions,
// exported by name at link time, over one answer that each call overwrites.
// The kinds' captions and the counts come from the engine's own tables, so the
// JavaScript side holds no fact of the rolls. Only the first SeedUnitCount
// units of a text take part in its seed, so the JavaScript copies no more than
// that many into textdice_text(): a roll costs the same for a text of any
// length, and the memory never grows.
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

struct Answer {
    textdice::RuntimeRandom Random; // restarted by every roll, so no roll depends on another
    std::array<char16_t, SeedUnitCount> Text{};
    textdice::RollList Results{};
    std::string Line;
};

Answer answer; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the module's one state

// What textdice_seed and textdice_roll answer for a text too short: no seed.
constexpr int NoSeed = textdice::MinTextSeed - 1;

std::u16string_view TextOf(std::size_t length) {
    return {answer.Text.data(), length < SeedUnitCount ? length : SeedUnitCount};
}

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

std::size_t textdice_seed_unit_count() { return SeedUnitCount; }
std::size_t textdice_roll_count() { return textdice::RollCount; }
int textdice_no_seed() { return NoSeed; }

// Room for a text's first SeedUnitCount units.
char16_t *textdice_text() { return answer.Text.data(); }

// The seed of the text whose first length units (at most SeedUnitCount) are
// in textdice_text(), or NoSeed when it is too short.
int textdice_seed(std::size_t length) {
    const auto seed = textdice::SeedFromText(TextOf(length));
    return seed ? *seed : NoSeed;
}

// Rolls kind for the text in textdice_text() as textdice_seed reads it: the
// seed, with the results and their line in textdice_results() and
// textdice_line(); NoSeed for a text too short or a kind not in the table,
// and the answer is then left as it was.
int textdice_roll(int kind, std::size_t length) {
    const auto seed = textdice::SeedFromText(TextOf(length));
    if (!seed || !IsKind(kind)) {
        return NoSeed;
    }
    answer.Results =
        *textdice::RollText(TextOf(length), static_cast<textdice::DiceKind>(kind), answer.Random);
    answer.Line = textdice::RenderRollList(answer.Results);
    return *seed;
}

const std::int16_t *textdice_results() { return answer.Results.data(); }
const char *textdice_line() { return answer.Line.data(); }
std::size_t textdice_line_length() { return answer.Line.size(); }

} // extern "C"
