// Built against libc++ 13 as well (the web edition's library): no std::ranges algorithms.
#include "engine/roll_list.h"
#include "engine/text_seed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace textdice {
namespace {

// Plays back chosen draw values and records every call it receives.
class ScriptedSource {
public:
    // Draw needs at least one value, since it indexes modulo the vector's size.
    explicit ScriptedSource(std::vector<float> draws) : draws_(std::move(draws)) {}

    // Each call is recorded as text so a test can compare the exact sequence; the value returned
    // is always 0.5, whatever n is.
    float Reset(std::int16_t n) {
        calls.push_back("Reset " + std::to_string(n));
        return 0.5F;
    }
    void Reseed(std::int16_t n) { calls.push_back("Reseed " + std::to_string(n)); }
    // Values repeat in a cycle: with draws {a, b, c}, the fourth call makes drawCount 4 and
    // returns draws_[(4 - 1) % 3], which is a.
    float Draw() {
        ++drawCount;
        return draws_.at((drawCount - 1) % draws_.size());
    }

    // Only Reset and Reseed are listed here; draws are counted in drawCount instead.
    std::vector<std::string> calls;
    std::size_t drawCount = 0;

private:
    std::vector<float> draws_;
};

// The highest float below 1.0F, so the top face is reached with no draw of 1.0 itself.
const float LargestBelowOne = std::nextafter(1.0F, 0.0F);

struct ReferenceLine {
    std::u16string_view text;
    DiceKind kind;
    std::u16string_view line;
};

// Fixed lines that these texts must always give; each one holds twenty numbers.
const auto ReferenceLines = std::to_array<ReferenceLine>({
    {u"abcde", DiceKind::OneD6, u" 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"},
    {u"abcde", DiceKind::TwoD6, u" 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10"},
    {u"abcde", DiceKind::OneD10, u" 1, 4, 6, 5, 1, 9, 7, 6, 10, 5, 8, 9, 10, 7, 9, 4, 5, 9, 4, 8"},
    {u"ｱｲｳｴｵ", DiceKind::OneD10, u" 1, 4, 10, 9, 4, 10, 6, 3, 2, 8, 9, 6, 6, 5, 4, 8, 10, 6, 9, 10"},
    {u"あいうえお", DiceKind::TwoD6, u" 4, 9, 7, 9, 4, 6, 6, 9, 10, 8, 8, 4, 7, 7, 10, 9, 4, 3, 6, 11"},
});

// One generator serves every request, and the lines still match because each request resets and
// reseeds before it draws.
TEST(RollRequest, ReferenceLinesAreExact) {
    RuntimeRandom random;
    for (const ReferenceLine &ref : ReferenceLines) {
        EXPECT_EQ(RollRequest(ref.text, ref.kind, random), ref.line) << InfoOf(ref.kind).Caption;
    }
}

// Between the two equal requests the generator is disturbed by another request, a bare draw and a
// reseed; a fresh generator must agree as well.
TEST(RollRequest, SameTextAndKindGiveTheSameLineWhateverCameBefore) {
    RuntimeRandom random;
    const std::u16string first = RollRequest(u"ポルメナの夜", DiceKind::TwoD6, random);
    RollRequest(u"something else", DiceKind::OneD10, random);
    random.Draw();
    random.Reseed(77);
    EXPECT_EQ(RollRequest(u"ポルメナの夜", DiceKind::TwoD6, random), first);
    RuntimeRandom restarted;
    EXPECT_EQ(RollRequest(u"ポルメナの夜", DiceKind::TwoD6, restarted), first);
}

// "abcde" and "bacdeZZ" share a seed, so the line depends on the seed alone and not on the text.
TEST(RollRequest, TextsSharingASeedShareTheirLines) {
    RuntimeRandom random;
    for (const auto &info : DiceKinds) {
        EXPECT_EQ(RollRequest(u"abcde", info.Kind, random), RollRequest(u"bacdeZZ", info.Kind, random));
    }
}

// Both "abcd" and the empty text are under the five characters the message asks for; the literal
// and TooShortMessage must match, and the source gets no call and no draw.
TEST(RollRequest, TooShortTextGivesTheMessageAndLeavesTheSourceAlone) {
    ScriptedSource source({0.5F});
    EXPECT_EQ(RollRequest(u"abcd", DiceKind::OneD6, source), u"文字列は５文字以上必要です。");
    EXPECT_EQ(RollRequest(u"", DiceKind::TwoD6, source), TooShortMessage);
    EXPECT_TRUE(source.calls.empty());
    EXPECT_EQ(source.drawCount, 0U);
}

// "ｱｲｳｴｵ" must give exactly Reset -1, then Reseed -205; 2D6 takes two draws for each result, 1D6
// and 1D10 take one.
TEST(RollRequest, ResetsReseedsAndUsesExactlyItsDraws) {
    for (const auto &info : DiceKinds) {
        ScriptedSource source({0.25F});
        RollRequest(u"ｱｲｳｴｵ", info.Kind, source);
        EXPECT_EQ(source.calls, (std::vector<std::string>{"Reset -1", "Reseed -205"})) << info.Caption;
        EXPECT_EQ(source.drawCount, RollCount * static_cast<std::size_t>(info.DicePerResult)) << info.Caption;
    }
}

// A draw of 0 gives every result the lowest value and the largest draw gives the highest, for
// example 2 and 12 for 2D6.
TEST(RollDice, ResultsStayInRangeAtTheDrawExtremes) {
    for (const auto &info : DiceKinds) {
        ScriptedSource lowest({0.0F});
        ScriptedSource highest({LargestBelowOne});
        const RollList low = RollDice(info.Kind, lowest);
        const RollList high = RollDice(info.Kind, highest);
        EXPECT_TRUE(std::all_of(low.begin(), low.end(), [&](int r) { return r == info.MinResult(); }))
            << info.Caption;
        EXPECT_TRUE(std::all_of(high.begin(), high.end(), [&](int r) { return r == info.MaxResult(); }))
            << info.Caption;
    }
}

TEST(RollDice, EachFaceCoversAnEqualSliceOfTheDraws) {
    // v * 6 + 1 floors to face f exactly for v in [(f-1)/6, f/6).
    ScriptedSource source({0.0F, 0.1666F, 0.16667F, 0.5F, 0.49999F, 0.8333F, 0.83334F});
    // Only seven draws are scripted and the source cycles, so only the first seven results are
    // checked; 0.16667 gives 6 × 0.16667 + 1 ≈ 2.00002, so the result is 2.
    const RollList list = RollDice(DiceKind::OneD6, source);
    EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 7), (std::vector<int>{1, 1, 2, 4, 3, 5, 6}));
}

// The draws 0.0 and LargestBelowOne give 1 + 6; the draws 0.5 and 0.2 give 4 and 2 (0.2 × 6 + 1 =
// 2.2, which floors to 2).
TEST(RollDice, TwoD6AddsConsecutiveDrawsInOrder) {
    ScriptedSource source({0.0F, LargestBelowOne, 0.5F, 0.2F});
    const RollList list = RollDice(DiceKind::TwoD6, source);
    EXPECT_EQ(list[0], 1 + 6);
    EXPECT_EQ(list[1], 4 + 2);
}

// One list per kind for every one of the 991 seeds, drawn from a fresh real generator.
RollList RollFromSeed(TextSeed seed, DiceKind kind) {
    // A fresh generator for each list, so the list depends only on the seed and the kind.
    RuntimeRandom random;
    return RollSeed(seed, kind, random);
}

// The table is indexed by the 1D10 result, and row 0 stays empty. A 1D10 result of 3 means a draw
// in [0.2, 0.3), which gives 1D6 a value of 6v + 1 in [2.2, 2.8), so the only allowed result is 2.
TEST(RollDice, KindsDrawnFromTheSameSeedAgree) {
    // For each 1D10 result, the 1D6 results that the same draw can give.
    const std::vector<std::vector<int>> sixFromTen = {{},  {1},    {1, 2}, {2},    {2, 3}, {3},
                                                      {4}, {4, 5}, {5},    {5, 6}, {6}};
    // The seed is an int and is cast for each call, so the whole range from MinTextSeed to
    // MaxTextSeed is covered, both ends included.
    for (int seed = MinTextSeed; seed <= MaxTextSeed; ++seed) {
        const auto s = static_cast<TextSeed>(seed);
        const RollList d6 = RollFromSeed(s, DiceKind::OneD6);
        const RollList d10 = RollFromSeed(s, DiceKind::OneD10);
        const RollList twoD6 = RollFromSeed(s, DiceKind::TwoD6);
        for (std::size_t k = 0; k < RollCount; ++k) {
            const auto &allowed = sixFromTen.at(static_cast<std::size_t>(d10[k]));
            ASSERT_TRUE(std::find(allowed.begin(), allowed.end(), d6[k]) != allowed.end())
                << "seed " << seed << " result " << k + 1 << ": 1D10 " << d10[k] << ", 1D6 " << d6[k];
        }
        // 2D6 uses the draws in pairs, so its result i is the sum of 1D6 results 2i and 2i+1 from
        // the same seed; only the first half of the 2D6 list lines up this way.
        for (std::size_t i = 0; i < RollCount / 2; ++i) {
            ASSERT_EQ(twoD6[i], d6[2 * i] + d6[2 * i + 1]) << "seed " << seed << " result " << i + 1;
        }
    }
}

// The list holds 18 one-digit numbers and two two-digit numbers. That makes 20 blanks, 19 commas
// and 22 digits, so the line is 61 characters long.
TEST(RenderRollList, BlankBeforeEachNumberAndBareCommasBetween) {
    RollList list{};
    list.fill(3);
    list[0] = 4;
    list[1] = 1;
    list[2] = 6;
    list[19] = 12;
    list[7] = 10;
    const std::string line = RenderRollList(list);
    EXPECT_TRUE(line.starts_with(" 4, 1, 6, 3")) << line;
    EXPECT_TRUE(line.ends_with(", 3, 12"));
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 19);
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 20);
    EXPECT_EQ(line.size(), 59U + 2U);
}

// Every line that any text can give, recorded once: results must never change
// from one version to the next, whether rolled afresh or kept by SeedAnswers
// (asked here in the table's order, kinds interleaved, after one roll from
// the far end, so that no answer can lean on the one before).
TEST(RollDice, EverySeedAndKindGivesTheRecordedLine) {
    SeedAnswers kept;
    // The far end is asked for first, so no later answer is asked in seed order from the start.
    const RollList farEnd = kept.Of(MaxTextSeed, DiceKind::TwoD6);
    std::ifstream table(TEXTDICE_TEST_DATA "/rolls_by_seed.tsv");
    ASSERT_TRUE(table) << "cannot open the recorded table";
    std::string record;
    std::size_t checked = 0;
    while (std::getline(table, record)) {
        // Each record is the seed, a tab, the kind's caption, a tab, then the rendered line.
        const auto firstTab = record.find('\t');
        const auto secondTab = record.find('\t', firstTab + 1);
        ASSERT_NE(secondTab, std::string::npos) << record;
        const int seed = std::stoi(record.substr(0, firstTab));
        const std::string caption = record.substr(firstTab + 1, secondTab - firstTab - 1);
        const auto *info = std::find_if(DiceKinds.begin(), DiceKinds.end(),
                                        [&](const DiceKindInfo &kind) { return kind.Caption == caption; });
        ASSERT_NE(info, DiceKinds.end()) << record;
        ASSERT_EQ(RenderRollList(RollFromSeed(static_cast<TextSeed>(seed), info->Kind)),
                  record.substr(secondTab + 1))
            << "seed " << seed << " " << caption;
        ASSERT_EQ(RenderRollList(kept.Of(static_cast<TextSeed>(seed), info->Kind)),
                  record.substr(secondTab + 1))
            << "kept: seed " << seed << " " << caption;
        ++checked;
    }
    // A missing or extra record changes this count.
    EXPECT_EQ(checked, DiceKinds.size() * TextSeedCount) << "every seed of every kind";
    // Asking again after the whole table must give the list that was kept at the start.
    EXPECT_EQ(kept.Of(MaxTextSeed, DiceKind::TwoD6), farEnd)
        << "an answer kept is not rolled again differently";
}

TEST(SeedAnswers, SameAnswerAsTheRequestOfATextWithThatSeed) {
    SeedAnswers kept;
    RuntimeRandom window;
    for (const ReferenceLine &ref : ReferenceLines) {
        const auto seed = SeedFromText(ref.text);
        ASSERT_TRUE(seed);
        // The rendered line is ASCII, so widening each byte gives the UTF-16 line to compare.
        const std::string line = RenderRollList(kept.Of(*seed, ref.kind));
        EXPECT_EQ(std::u16string(line.begin(), line.end()), ref.line) << InfoOf(ref.kind).Caption;
        EXPECT_EQ(RollText(ref.text, ref.kind, window), kept.Of(*seed, ref.kind));
    }
}

// The seeds one below MinTextSeed and one above MaxTextSeed throw std::out_of_range; MinTextSeed
// itself is accepted.
TEST(SeedAnswers, ASeedNoTextGivesIsRefused) {
    SeedAnswers kept;
    EXPECT_THROW(kept.Of(static_cast<TextSeed>(MinTextSeed - 1), DiceKind::OneD6), std::out_of_range);
    EXPECT_THROW(kept.Of(static_cast<TextSeed>(MaxTextSeed + 1), DiceKind::OneD10), std::out_of_range);
    EXPECT_NO_THROW(kept.Of(MinTextSeed, DiceKind::OneD10));
}

} // namespace
} // namespace textdice
