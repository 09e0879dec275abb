/*
 * Checks SeedFromText, which takes the first five UTF-16 code units of a text, reduces each signed
 * unit with ReduceCode to its remainder by 100, and sums them. It returns nullopt when fewer than
 * five units are there. A table of cases runs as one parameterised test. An exhaustive test
 * compares ReduceCode's integer arithmetic with the runtime's real-number steps over every 16-bit
 * code.
 */
#include "engine/text_seed.h"
#include "runtime/runtime_services.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <limits>
#include <optional>

namespace textdice {
namespace {

using namespace std::string_view_literals;

// An empty seed means the text has fewer than five units.
struct SeedCase {
    const char *name;
    std::u16string_view text;
    std::optional<TextSeed> seed;
};

// U+1D538 lies outside the BMP: its units D835 and DD38 reduce to -87 and -4.
void PrintTo(const SeedCase &c, std::ostream *os) { *os << c.name; }

// "abcde" gives 97 + 98 + 99 + 0 + 1 = 295, because 100 and 101 reduce to 0 and 1. 龍, 0x9F8D, is
// -24691 as a signed unit and reduces to -91, so five of them give -455. The sv suffix on the last
// text keeps its embedded NUL unit, which a view taken from a bare pointer would stop at.
const auto SeedCases = std::to_array<SeedCase>({
    {"empty", u"", std::nullopt},
    {"four units", u"abcd", std::nullopt},
    {"five units", u"abcde", 295},
    {"digits", u"12345", 255},
    {"hiragana", u"あいうえお", 290},
    {"half-width katakana", u"ｱｲｳｴｵ", -205},
    {"kanji above 0x8000", u"龍龍龍龍龍", -455},
    {"only five units count", u"abcdeXYZ", 295},
    {"order does not matter", u"bacde", 295},
    {"leading blank shifts the window", u" abcde", 32 + 97 + 98 + 99 + 0},
    {"multiples of 100 give 0", u"ddddd", 0},
    {"surrogate halves count separately", u"\U0001D538bcd", -87 - 4 + 98 + 99 + 0},
    {"two astral characters are four units", u"\U0001D538\U0001D538", std::nullopt},
    {"three astral characters are six units", u"\U0001D538\U0001D538\U0001D538", -87 - 4 - 87 - 4 - 87},
    {"lowest seed", u"\u9F8D\u9F8D\u9F8D\u9F8D\u9F8D", -455},
    {"extreme codes", u"\u7FFF\u8000\uFFFF\u0000c"sv, 67 - 68 - 1 + 0 + 99},
});

class SeedFromTextTable : public testing::TestWithParam<SeedCase> {};

TEST_P(SeedFromTextTable, GivesTheSeedOrTooShort) {
    const SeedCase &c = GetParam();
    EXPECT_EQ(SeedFromText(c.text), c.seed);
}

// Test names may hold only letters, digits and underscores, so every other character of a case's
// name becomes '_', as "four units" becomes four_units.
INSTANTIATE_TEST_SUITE_P(Texts, SeedFromTextTable, testing::ValuesIn(SeedCases), [](const auto &info) {
    std::string name;
    for (const char ch : std::string_view(info.param.name)) {
        name.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    }
    return name;
});

// ReduceCode is integer arithmetic; the runtime's own steps are real-number ones.
// They must agree on every 16-bit code.
TEST(ReduceCode, AgreesWithTheRealNumberStepsForEveryCode) {
    // The loop variable is int because an int16 counter would wrap at 32767 and never pass the
    // end.
    for (int code = std::numeric_limits<std::int16_t>::min();
         code <= std::numeric_limits<std::int16_t>::max(); ++code) {
        // Every 16-bit integer is exact in a float, and the float widens to double for the
        // division, as in the runtime's steps.
        const auto x = static_cast<float>(code);
        const double viaReals = x - Fix(static_cast<double>(x) / 100.0) * 100.0;
        const std::int16_t expected = RealToInteger(viaReals);
        ASSERT_EQ(ReduceCode(static_cast<std::int16_t>(code)), expected) << code;
        // The result stays within -99 to 99 and has the code's sign or is zero: -32768 gives -68.
        ASSERT_GE(expected, -99);
        ASSERT_LE(expected, 99);
        ASSERT_TRUE(expected == 0 || (expected < 0) == (code < 0)) << code;
    }
}

} // namespace
} // namespace textdice
