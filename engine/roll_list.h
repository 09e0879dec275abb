// One roll request: a text and a kind of roll in, the output box's line out.
#pragma once

#include "engine/text_seed.h"
#include "runtime/runtime_services.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textdice {

enum class DiceKind : std::uint8_t { OneD6, TwoD6, OneD10 };

struct DiceKindInfo {
    DiceKind Kind;
    std::string_view Caption;
    int FaceCount;
    int DicePerResult;

    [[nodiscard]] constexpr int MinResult() const { return DicePerResult; }
    [[nodiscard]] constexpr int MaxResult() const { return DicePerResult * FaceCount; }
};

// Indexed by DiceKind.
inline constexpr std::array<DiceKindInfo, 3> DiceKinds{{
    {DiceKind::OneD6, "1D6", 6, 1},
    {DiceKind::TwoD6, "2D6", 6, 2},
    {DiceKind::OneD10, "1D10", 10, 1},
}};

constexpr const DiceKindInfo &InfoOf(DiceKind kind) { return DiceKinds.at(static_cast<std::size_t>(kind)); }

inline constexpr std::size_t RollCount = 20;

// The results of one request, in the order of drawing.
using RollList = std::array<std::int16_t, RollCount>;

inline constexpr std::u16string_view TooShortMessage = u"文字列は５文字以上必要です。";
inline constexpr std::string_view RollSeparator = ",";

// The argument of every request's Reset; starting each request from it means
// that the old state's low byte, which a reseed keeps, plays no part.
inline constexpr std::int16_t ResetArgument = -1;

// Rolls twenty results of kind from the source's next draws.
template <RandomSource Source> RollList RollDice(DiceKind kind, Source &source) {
    const DiceKindInfo &info = InfoOf(kind);
    RollList list{};
    for (auto &result : list) {
        // Each die's face is Int(v * faces + 1), formed in double precision from
        // the single v; the faces are whole, so their real sum is exact.
        double sum = 0.0;
        for (int die = 0; die < info.DicePerResult; ++die) {
            sum += Int(static_cast<double>(source.Draw()) * info.FaceCount + 1.0);
        }
        result = RealToInteger(sum);
    }
    return list;
}

// The answer to a seed: the source restarted and reseeded from it, then
// twenty results of kind. Nothing that came before plays a part, so the
// answer depends on the seed and the kind alone.
template <RandomSource Source> RollList RollSeed(TextSeed seed, DiceKind kind, Source &source) {
    source.Reset(ResetArgument);
    source.Reseed(seed);
    return RollDice(kind, source);
}

// Nothing for a text under five units (the source untouched); otherwise
// the answer to the text's seed.
template <RandomSource Source>
std::optional<RollList> RollText(std::u16string_view text, DiceKind kind, Source &source) {
    const auto seed = SeedFromText(text);
    if (!seed) {
        return std::nullopt;
    }
    return RollSeed(*seed, kind, source);
}

// Every seed's answer of every kind, each rolled by RollSeed the first time
// it is asked for and kept: for a caller that answers many texts, or all
// seeds, and needs no generator of its own.
class SeedAnswers {
public:
    // std::out_of_range for a seed that no text gives.
    const RollList &Of(TextSeed seed, DiceKind kind);

private:
    static constexpr std::size_t Count = TextSeedCount * DiceKinds.size();

    RuntimeRandom random_;
    std::vector<RollList> lists_ = std::vector<RollList>(Count);
    std::vector<bool> rolled_ = std::vector<bool>(Count);
};

// The line of results as the output box shows it: each number after a blank,
// joined by bare commas. ASCII, so it is its own UTF-8.
std::string RenderRollList(const RollList &list);

// The output box's text for a request: TooShortMessage for a text under five
// units, otherwise the rendered results of RollText.
template <RandomSource Source>
std::u16string RollRequest(std::u16string_view text, DiceKind kind, Source &source) {
    const auto list = RollText(text, kind, source);
    if (!list) {
        return std::u16string(TooShortMessage);
    }
    const std::string line = RenderRollList(*list);
    return {line.begin(), line.end()}; // ASCII: each byte is its own unit
}

} // namespace textdice
