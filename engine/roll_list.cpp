#include "roll_list.h"

#include "text_seed.h"

#include <algorithm>

namespace textdice {

namespace {

// The draw that the runtime's reset is asked for; every request starts from it
// so that the old state's low byte, which a reseed keeps, plays no part.
constexpr std::int16_t ResetArgument = -1;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Result k from draws k*Dice to k*Dice+Dice-1: each die's face is
// Int(v * faces + 1), formed in double precision from the single v; the faces are
// whole, so their real sum is exact. The dice count is a template argument so
// that the inner loop unrolls: this is the batch roller's hot path.
template <std::size_t Dice> RollList ResultsFromDraws(std::span<const float> draws, int faceCount) {
    const double faces = faceCount;
    RollList list{};
    const float *v = draws.data();
#pragma GCC unroll 4
    for (auto &result : list) {
        double sum = 0.0;
        for (std::size_t die = 0; die < Dice; ++die) {
            sum += Int(static_cast<double>(*v++) * faces + 1.0);
        }
        result = RealToInteger(sum);
    }
    return list;
}

} // namespace

std::optional<DiceKind> DiceKindFromName(std::string_view name) {
    const auto *info = std::ranges::find_if(
        DiceKinds, [name](const DiceKindInfo &kind) { return EqualsIgnoringCase(kind.Caption, name); });
    return info != DiceKinds.end() ? std::optional(info->Kind) : std::nullopt;
}

RollList RollDice(DiceKind kind, RandomSource &source) {
    const DiceKindInfo &info = InfoOf(kind);
    std::array<float, RollCount * MaxDicePerResult> draws; // filled by DrawMany
    const auto used = std::span(draws).first(RollCount * static_cast<std::size_t>(info.DicePerResult));
    source.DrawMany(used);
    static_assert(MaxDicePerResult == 2, "RollDice handles one and two dice per result");
    return info.DicePerResult == 1 ? ResultsFromDraws<1>(used, info.FaceCount)
                                   : ResultsFromDraws<2>(used, info.FaceCount);
}

std::optional<RollList> RollText(std::u16string_view text, DiceKind kind, RandomSource &source) {
    const auto seed = SeedFromText(text);
    if (!seed) {
        return std::nullopt;
    }
    source.Reset(ResetArgument);
    source.Reseed(*seed);
    return RollDice(kind, source);
}

std::u16string RenderRollList(const RollList &list) {
    std::array<char16_t, MaxRollLineUnits> units; // filled by WriteRollLine
    char16_t *const end = WriteRollLine(list, units.data());
    return {units.data(), end};
}

std::u16string RollRequest(std::u16string_view text, DiceKind kind, RandomSource &source) {
    const auto list = RollText(text, kind, source);
    return list ? RenderRollList(*list) : std::u16string(TooShortMessage);
}

} // namespace textdice
