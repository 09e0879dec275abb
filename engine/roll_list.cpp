#include "engine/roll_list.h"

#include "engine/text_seed.h"

namespace textdice {

namespace {

// The draw that the runtime's reset is asked for; every request starts from it
// so that the old state's low byte, which a reseed keeps, plays no part.
constexpr std::int16_t ResetArgument = -1;

// Room for twenty two-digit results and their separators: one allocation a line.
constexpr std::size_t TypicalLineLength = RollCount * 3 + (RollCount - 1);

} // namespace

RollList RollDice(DiceKind kind, RandomSource &source) {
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

std::optional<RollList> RollText(std::u16string_view text, DiceKind kind, RandomSource &source) {
    const auto seed = SeedFromText(text);
    if (!seed) {
        return std::nullopt;
    }
    source.Reset(ResetArgument);
    source.Reseed(*seed);
    return RollDice(kind, source);
}

std::string RenderRollList(const RollList &list) {
    std::string line;
    line.reserve(TypicalLineLength);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k != 0) {
            line.append(RollSeparator);
        }
        AppendNumberText(list[k], line);
    }
    return line;
}

std::u16string RollRequest(std::u16string_view text, DiceKind kind, RandomSource &source) {
    const auto list = RollText(text, kind, source);
    if (!list) {
        return std::u16string(TooShortMessage);
    }
    const std::string line = RenderRollList(*list);
    return {line.begin(), line.end()}; // ASCII: each byte is its own unit
}

} // namespace textdice
