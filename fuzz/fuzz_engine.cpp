// Arbitrary UTF-16 (lone surrogates and all) through the seed and every kind of
// roll: no input may fail, and every answer must have the promised shape.
#include "engine/roll_list.h"
#include "engine/text_seed.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace textdice;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Checks a roll line: twenty numbers of kind's range, each after one blank,
// with nineteen bare commas between them and nothing else.
void RequireRollLine(std::u16string_view line, const DiceKindInfo &info) {
    std::size_t at = 0;
    for (std::size_t k = 0; k < RollCount; ++k) {
        if (k != 0) {
            Require(at < line.size() && line[at] == u',');
            ++at;
        }
        Require(at < line.size() && line[at] == u' ');
        ++at;
        int value = 0;
        std::size_t digits = 0;
        for (; at < line.size() && line[at] >= u'0' && line[at] <= u'9'; ++at, ++digits) {
            value = value * 10 + (line[at] - u'0');
        }
        Require(digits >= 1 && digits <= 2 && (digits == 1 || line[at - 2] != u'0'));
        Require(value >= info.MinResult() && value <= info.MaxResult());
    }
    Require(at == line.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);

    const auto seed = SeedFromText(text);
    Require(seed.has_value() == (text.size() >= SeedUnitCount));
    if (seed) {
        Require(*seed >= MinTextSeed && *seed <= MaxTextSeed);
    }

    RuntimeRandom random;
    std::vector<std::u16string> lines;
    for (const auto &info : DiceKinds) {
        lines.push_back(RollRequest(text, info.Kind, random));
        if (!seed) {
            Require(lines.back() == TooShortMessage);
        } else {
            RequireRollLine(lines.back(), info);
        }
    }
    // The same text gives the same line again, whatever came in between.
    for (std::size_t i = DiceKinds.size(); i-- > 0;) {
        Require(RollRequest(text, DiceKinds[i].Kind, random) == lines[i]);
    }
    return 0;
}
