// The language-runtime operations that the roll engine and the window rely on:
// the pseudo-random generator, and the few text and number functions whose exact
// behaviour (truncation, rounding, overflow, number formatting) shapes the results.
#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace textdice {

// Raised where the runtime would stop the program with its overflow error.
class OverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// The operations of a pseudo-random generator that the roll engine uses. The
// program has one, RuntimeRandom; tests script the draws with their own.
//   Reset(n):  restarts in a state that depends on n alone (n < 0); returns
//              the draw that the restart itself makes.
//   Reseed(n): reseeds from n.
//   Draw():    the next value, 0 <= v < 1.
template <class Source>
concept RandomSource = requires(Source &source, std::int16_t n) {
    { source.Reset(n) } -> std::convertible_to<float>;
    source.Reseed(n);
    { source.Draw() } -> std::convertible_to<float>;
};

// The classic BASIC runtime's generator, bit for bit: a 24-bit linear
// congruential state, reset from a single's bit pattern and reseeded from the
// upper half of a double's. Results of every text depend on these exact steps.
class RuntimeRandom {
public:
    static constexpr std::uint32_t StartState = 0x50000;

    float Reset(std::int16_t n);
    void Reseed(std::int16_t n);
    float Draw() {
        state_ = (state_ * Multiplier + Increment) & StateMask;
        return static_cast<float>(state_) * StateScale;
    }

    [[nodiscard]] std::uint32_t State() const { return state_; }

private:
    static constexpr std::uint32_t StateMask = 0xFFFFFF;
    static constexpr std::uint32_t Multiplier = 0xFD43FD;
    static constexpr std::uint32_t Increment = 0xC39EC3;
    static constexpr float StateScale = 1.0F / 16777216.0F; // 2^-24: exact for a 24-bit state

    std::uint32_t state_ = StartState;
};
static_assert(RandomSource<RuntimeRandom>);

[[noreturn]] void RaiseOverflow();

// Fix: the whole number toward zero.
inline double Fix(double x) { return std::trunc(x); }

// Int: the whole number at or below x.
inline double Int(double x) { return std::floor(x); }

// Real to integer: the nearest 16-bit integer, ties to even; OverflowError
// when that is outside -32768..32767, and for NaN.
std::int16_t RealToInteger(double x);

// 16-bit addition; OverflowError when the sum does not fit.
std::int16_t AddIntegers(std::int16_t a, std::int16_t b);

// The character code of one UTF-16 unit, as a signed 16-bit integer.
constexpr std::int16_t WideCharCode(char16_t unit) {
    return static_cast<std::int16_t>(unit < 0x8000 ? unit : unit - 0x10000);
}

// Number to text: a blank for zero or positive, a minus sign for negative,
// then the decimal digits without leading zeros. ASCII, written to [first,
// last) as std::to_chars writes, with its result; "-32768" is the longest.
inline constexpr std::size_t MaxNumberTextLength = 6;
std::to_chars_result NumberToText(char *first, char *last, std::int16_t n);

} // namespace textdice
