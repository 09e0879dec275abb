// The language-runtime operations that the roll engine and the window rely on:
// the pseudo-random generator, and the few text and number functions whose exact
// behaviour (truncation, rounding, overflow, number formatting) shapes the results.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>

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
    // The next values.size() values in order, as that many Draw calls give
    // them; one call, so that a generator can fill a whole roll cheaply.
    virtual void DrawMany(std::span<float> values) {
        std::ranges::generate(values, [this] { return Draw(); });
    }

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
    void DrawMany(std::span<float> values) override;

    [[nodiscard]] std::uint32_t State() const { return state_; }

private:
    void Step();
    [[nodiscard]] float Value() const;

    std::uint32_t state_ = StartState;
};

[[noreturn]] void RaiseOverflow();

// Fix: the whole number toward zero.
inline double Fix(double x) { return std::trunc(x); }

// Int: the whole number at or below x. Written out rather than std::floor,
// which is a library call on baseline x86-64 and dominates a roll's cost.
inline double Int(double x) {
    if (x >= 0.0 && x < 2147483648.0) [[likely]] { // the dice's case: truncation is the floor
        return static_cast<double>(static_cast<std::int32_t>(x));
    }
    constexpr double AllWhole = 4503599627370496.0; // 2^52: from here on every double is whole
    if (!(std::fabs(x) < AllWhole)) {
        return x;
    }
    const auto truncated = static_cast<double>(static_cast<std::int64_t>(x));
    return truncated > x ? truncated - 1.0 : truncated;
}

// Real to integer: the nearest 16-bit integer, ties to even; OverflowError
// when that is outside -32768..32767, and for NaN.
inline std::int16_t RealToInteger(double x) {
    if (!(x >= -32768.5 && x < 32767.5)) {
        RaiseOverflow();
    }
    auto n = static_cast<std::int32_t>(x);
    if (n == x) [[likely]] { // the dice's case: already whole
        return static_cast<std::int16_t>(n);
    }
    n = static_cast<std::int32_t>(Int(x));
    const double fraction = x - n; // exact: |x| is small
    if (fraction > 0.5 || (fraction == 0.5 && (n & 1) != 0)) {
        ++n;
    }
    return static_cast<std::int16_t>(n);
}

// 16-bit addition; OverflowError when the sum does not fit.
inline std::int16_t AddIntegers(std::int16_t a, std::int16_t b) {
    const int sum = a + b;
    if (sum < std::numeric_limits<std::int16_t>::min() || sum > std::numeric_limits<std::int16_t>::max()) {
        RaiseOverflow();
    }
    return static_cast<std::int16_t>(sum);
}

// The character code of one UTF-16 unit, as a signed 16-bit integer.
constexpr std::int16_t WideCharCode(char16_t unit) { return std::bit_cast<std::int16_t>(unit); }

// Number to text: a blank for zero or positive, a minus sign for negative, then
// the decimal digits without leading zeros. Written through out, which returns
// the end; every unit is ASCII, so Unit may be char for UTF-8 as well as char16_t.
inline constexpr std::size_t MaxNumberTextUnits = 6; // "-32768"

template <class Unit> constexpr Unit *WriteNumberText(std::int16_t n, Unit *out) {
    // Every die result has one or two digits, and the batch roller writes millions.
    if (n >= 0 && n < 10) [[likely]] {
        out[0] = static_cast<Unit>(' ');
        out[1] = static_cast<Unit>('0' + n);
        return out + 2;
    }
    if (n >= 10 && n < 100) {
        out[0] = static_cast<Unit>(' ');
        out[1] = static_cast<Unit>('0' + n / 10);
        out[2] = static_cast<Unit>('0' + n % 10);
        return out + 3;
    }
    *out++ = static_cast<Unit>(n < 0 ? '-' : ' ');
    // Widened so that -32768 has a magnitude.
    auto magnitude = static_cast<std::uint32_t>(n < 0 ? -static_cast<std::int32_t>(n) : n);
    const int digits = magnitude < 10U      ? 1
                       : magnitude < 100U   ? 2
                       : magnitude < 1000U  ? 3
                       : magnitude < 10000U ? 4
                                            : 5;
    Unit *const end = out + digits;
    for (Unit *digit = end; digit != out; magnitude /= 10U) {
        *--digit = static_cast<Unit>('0' + magnitude % 10U);
    }
    return end;
}

} // namespace textdice
