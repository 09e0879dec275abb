// The language-runtime operations that the roll engine and the window rely on:
// the pseudo-random generator, and the few text and number functions whose exact
// behaviour (truncation, rounding, overflow, number formatting) shapes the results.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace textdice {

// Raised where the runtime would stop the program with its overflow error.
class OverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// The operations of the program's pseudo-random generator. An interface so that
// tests can script the draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    // Restarts the generator in a state that depends on n alone; returns the
    // draw that the restart itself makes. Called with a negative n.
    virtual float Reset(std::int16_t n) = 0;
    // Reseeds the generator from n.
    virtual void Reseed(std::int16_t n) = 0;
    // The next value, 0 <= v < 1.
    virtual float Draw() = 0;

protected:
    RandomSource() = default;
    RandomSource(const RandomSource &) = default;
    RandomSource &operator=(const RandomSource &) = default;
    RandomSource(RandomSource &&) = default;
    RandomSource &operator=(RandomSource &&) = default;
};

// The classic BASIC runtime's generator, bit for bit: a 24-bit linear
// congruential state, reset from a single's bit pattern and reseeded from the
// upper half of a double's. Results of every text depend on these exact steps.
class RuntimeRandom final : public RandomSource {
public:
    static constexpr std::uint32_t StartState = 0x50000;

    float Reset(std::int16_t n) override;
    void Reseed(std::int16_t n) override;
    float Draw() override;

    [[nodiscard]] std::uint32_t State() const { return state_; }

private:
    std::uint32_t state_ = StartState;
};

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

// Number to text, appended to out: a blank for zero or positive, a minus sign
// for negative, then the decimal digits without leading zeros. ASCII only.
void AppendNumberText(std::int16_t n, std::string &out);

} // namespace textdice
