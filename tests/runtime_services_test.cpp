/*
 * Pins the runtime's numeric services to exact values. It covers a 24-bit random generator whose
 * draw is the new state divided by 2^24, its reset and reseed steps, and truncation against
 * flooring. It also covers half-to-even conversion to 16-bit integers that raises OverflowError
 * out of range, checked 16-bit addition, signed UTF-16 code units, and number text with a place
 * for the sign. Each RuntimeRandom test starts from a fresh object, so its expected states follow
 * from the start state 0x50000 and that test's own calls, in order.
 */
#include "runtime/runtime_services.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace textdice {
namespace {

// Draws are the state over this value: 11837123 / 16777216 gives 0.70554751..., the first expected
// draw.
constexpr double TwoTo24 = 16777216.0;

// Draw advances the state first and then returns it scaled, so each State() checked after a draw
// is the value that draw returned, times 2^24.
TEST(RuntimeRandom, DrawsFromTheStartStateMatchTheRuntime) {
    RuntimeRandom random;
    EXPECT_EQ(random.State(), 0x50000U);
    EXPECT_EQ(random.Draw(), 0.7055475115776062F);
    EXPECT_EQ(random.State(), 11837123U);
    EXPECT_EQ(random.Draw(), 0.5334240198135376F);
    EXPECT_EQ(random.State(), 8949370U);
}

// Reset with -1 lands on 0x395886 whether the object is fresh or has drawn seven times and been
// reseeded, and returns that state's draw.
TEST(RuntimeRandom, ResetWithMinusOneGivesTheSameStateFromAnyState) {
    RuntimeRandom fresh;
    RuntimeRandom used;
    for (int i = 0; i < 7; ++i) {
        used.Draw();
    }
    used.Reseed(123);
    for (RuntimeRandom *random : {&fresh, &used}) {
        EXPECT_EQ(random->Reset(-1), 0.2240070104598999F);
        EXPECT_EQ(random->State(), 0x395886U);
    }
}

TEST(RuntimeRandom, ResetDependsOnItsArgument) {
    RuntimeRandom a;
    RuntimeRandom b;
    EXPECT_NE(a.Reset(-1), b.Reset(-2));
}

// The start state's low byte is 0, so Reseed(0) clears it wholly; the generator still moves on
// from 0, to 12820163 and then 6000250.
TEST(RuntimeRandom, ReseedZeroFromTheStartState) {
    RuntimeRandom random;
    random.Reseed(0);
    EXPECT_EQ(random.State(), 0U);
    EXPECT_EQ(random.Draw(), static_cast<float>(12820163 / TwoTo24));
    EXPECT_EQ(random.Draw(), static_cast<float>(6000250 / TwoTo24));
}

// 295 and -205 are the seeds that SeedFromText gives for "abcde" and "ｱｲｳｴｵ" in the text seed
// tests. Reset first makes the kept low byte 0x86, which both expected states end in.
TEST(RuntimeRandom, ReseedAfterResetMatchesTheRuntime) {
    struct Case {
        std::int16_t seed;
        std::uint32_t state;
    };
    for (const Case c : {Case{295, 0x307286}, Case{-205, 0x606986}}) {
        RuntimeRandom random;
        random.Reset(-1);
        random.Reseed(c.seed);
        EXPECT_EQ(random.State(), c.state) << "seed " << c.seed;
    }
}

TEST(RuntimeRandom, ReseedKeepsTheLowByteOfTheOldState) {
    RuntimeRandom random;
    // Reseed keeps bits 0 to 7: 0xB49EC3 reseeded with 0 gives 0xC3.
    random.Draw(); // state 11837123 = 0xB49EC3
    random.Reseed(0);
    EXPECT_EQ(random.State(), 0xC3U);
}

// Every 24-bit state comes round once before the start state returns, and no
// state gives a draw outside [0, 1).
TEST(RuntimeRandom, TheFullPeriodIsTwoToTheTwentyFourthAndEveryDrawIsBelowOne) {
    RuntimeRandom random;
    std::uint32_t steps = 0;
    do {
        const float v = random.Draw();
        ++steps;
        ASSERT_GE(v, 0.0F);
        ASSERT_LT(v, 1.0F);
    } while (random.State() != RuntimeRandom::StartState && steps <= (1U << 24));
    EXPECT_EQ(steps, 1U << 24);
}

TEST(RuntimeNumbers, FixTruncatesAndIntRoundsDown) {
    struct Case {
        double x, fix, floor;
    };
    for (const Case c :
         {Case{2.5, 2, 2}, Case{-2.5, -2, -3}, Case{7.0, 7, 7}, Case{-0.25, 0, -1}, Case{0.999, 0, 0}}) {
        EXPECT_EQ(Fix(c.x), c.fix) << c.x;
        EXPECT_EQ(Int(c.x), c.floor) << c.x;
    }
}

TEST(RuntimeNumbers, RealToIntegerRoundsHalfToEven) {
    struct Case {
        double x;
        std::int16_t n;
    };
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -0.5 to 0. 32767.4 and -32768.5 round
    // into range, so they still convert.
    for (const Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{2.4, 2}, Case{-2.6, -3},
                         Case{32767.0, 32767}, Case{-32768.0, -32768}, Case{32767.4, 32767},
                         Case{-32768.5, -32768}, Case{0.5, 0}, Case{1.5, 2}, Case{-0.5, 0}, Case{-1.5, -2}}) {
        EXPECT_EQ(RealToInteger(c.x), c.n) << c.x;
    }
}

// The range is checked after rounding: 32767.5 rounds to 32768 and -32768.6 to -32769, both
// outside the range. NaN and infinity throw as well.
TEST(RuntimeNumbers, RealToIntegerRaisesOverflowOutsideSixteenBits) {
    for (const double x :
         {32767.5, 32768.0, -32768.6, -32769.0, 1e10, std::numeric_limits<double>::quiet_NaN(),
          std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(RealToInteger(x), OverflowError) << x;
    }
}

// The sum must fit [-32768, 32767]; one past either end throws instead of wrapping.
TEST(RuntimeNumbers, AddIntegersRaisesOverflowWhenTheSumDoesNotFit) {
    EXPECT_EQ(AddIntegers(100, -200), -100);
    EXPECT_EQ(AddIntegers(32766, 1), 32767);
    EXPECT_THROW(AddIntegers(32767, 1), OverflowError);
    EXPECT_THROW(AddIntegers(-32768, -1), OverflowError);
}

// The unit is read as a signed 16-bit number: ｱ, 0xFF71, is 65393 - 65536 = -143.
TEST(RuntimeText, WideCharCodeIsTheSignedUnit) {
    EXPECT_EQ(WideCharCode(u'a'), 97);
    EXPECT_EQ(WideCharCode(char16_t{0x7FFF}), 32767);
    EXPECT_EQ(WideCharCode(char16_t{0x8000}), -32768);
    EXPECT_EQ(WideCharCode(u'ｱ'), -143);
    EXPECT_EQ(WideCharCode(char16_t{0xFFFF}), -1);
}

TEST(RuntimeText, NumberTextKeepsAPlaceForTheSign) {
    struct Case {
        std::int16_t n;
        std::string_view text;
    };
    // Non-negative numbers get a space where the minus would go, so " 4" and "-5" have the same
    // width.
    for (const Case c : {Case{0, " 0"}, Case{4, " 4"}, Case{12, " 12"}, Case{-5, "-5"}, Case{32767, " 32767"},
                         Case{-32768, "-32768"}, Case{100, " 100"}, Case{9, " 9"}, Case{10, " 10"},
                         Case{99, " 99"}, Case{-1000, "-1000"}, Case{10000, " 10000"}}) {
        std::array<char, MaxNumberTextLength> text{};
        const auto [end, error] = NumberToText(text.data(), text.data() + text.size(), c.n);
        EXPECT_EQ(error, std::errc{}) << c.n;
        EXPECT_EQ(std::string_view(text.data(), end), c.text) << c.n;
    }
    // " 1000" needs five characters and only three are given, so the call reports
    // errc::value_too_large, as std::to_chars does.
    std::array<char, 3> tooSmall{};
    EXPECT_EQ(NumberToText(tooSmall.data(), tooSmall.data() + tooSmall.size(), 1000).ec,
              std::errc::value_too_large);
}

} // namespace
} // namespace textdice
