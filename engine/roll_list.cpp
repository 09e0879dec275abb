#include "roll_list.h"

#include "text_seed.h"

#include <algorithm>

namespace textdice {

namespace {

// The draw that the runtime's reset is asked for; every request starts from it
// so that the old state's low byte, which a reseed keeps, plays no part.
constexpr std::int16_t ResetArgument = -1;

// Longest line: twenty "blank + two digits" numbers and nineteen separators.
constexpr std::size_t MaxLineUnits = RollCount * 3 + (RollCount - 1);

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<DiceKind> DiceKindFromName(std::string_view name) {
    for (const auto &info : DiceKinds) {
        if (EqualsIgnoringCase(info.Caption, name)) {
            return info.Kind;
        }
    }
    return std::nullopt;
}

RollList RollDice(DiceKind kind, RandomSource &source) {
    const DiceKindInfo &info = InfoOf(kind);
    const double faces = info.FaceCount;
    RollList list{};
    for (auto &result : list) {
        // Each face is whole, so the real sum of a result's dice is exact.
        double sum = 0.0;
        for (int die = 0; die < info.DicePerResult; ++die) {
            const double v = source.Draw();
            sum += Int(v * faces + 1.0);
        }
        result = RealToInteger(sum);
    }
    return list;
}

std::u16string RenderRollList(const RollList &list) {
    std::u16string line;
    line.reserve(MaxLineUnits);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k != 0) {
            line.append(RollSeparator);
        }
        AppendNumberText(list[k], line);
    }
    return line;
}

std::u16string RollRequest(std::u16string_view text, DiceKind kind, RandomSource &source) {
    const auto seed = SeedFromText(text);
    if (!seed) {
        return std::u16string(TooShortMessage);
    }
    source.Reset(ResetArgument);
    source.Reseed(*seed);
    return RenderRollList(RollDice(kind, source));
}

} // namespace textdice
