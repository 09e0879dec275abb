/*
 * Times two engine calls under Google Benchmark: seeding from a fixed Japanese text, and one roll
 * request from a fixed text for each kind that range values 0 to 2 cast to, labelled with that
 * kind's caption.
 */
#include "engine/roll_list.h"
#include "engine/text_seed.h"

#include <benchmark/benchmark.h>

namespace {

// cppcheck-suppress constParameterCallback ; Google Benchmark's signature takes the state by reference
void BM_SeedFromText(benchmark::State &state) {
    const std::u16string text = u"テキストからダイス";
    for (auto _ : state) {
        benchmark::DoNotOptimize(textdice::SeedFromText(text));
    }
}
BENCHMARK(BM_SeedFromText);

void BM_RollRequest(benchmark::State &state) {
    const auto kind = static_cast<textdice::DiceKind>(state.range(0));
    state.SetLabel(std::string(textdice::InfoOf(kind).Caption));
    textdice::RuntimeRandom random;
    const std::u16string text = u"あいうえおか";
    for (auto _ : state) {
        benchmark::DoNotOptimize(textdice::RollRequest(text, kind, random));
    }
}
// DenseRange(0, 2) runs the roll benchmark three times, with range 0, 1 and 2 each cast to a
// DiceKind.
BENCHMARK(BM_RollRequest)->DenseRange(0, 2);

} // namespace
