#include "runtime_services.h"

#include <bit>
#include <cmath>
#include <limits>

namespace textdice {

namespace {

constexpr std::uint32_t StateMask = 0xFFFFFF;
constexpr std::uint32_t Multiplier = 0xFD43FD;
constexpr std::uint32_t Increment = 0xC39EC3;
constexpr float StateScale = 1.0F / 16777216.0F; // 2^-24: exact for a 24-bit state

} // namespace

void RuntimeRandom::Step() { state_ = (state_ * Multiplier + Increment) & StateMask; }

float RuntimeRandom::Value() const { return static_cast<float>(state_) * StateScale; }

float RuntimeRandom::Reset(std::int16_t n) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(n));
    state_ = (bits + (bits >> 24U)) & StateMask;
    Step();
    return Value();
}

void RuntimeRandom::Reseed(std::int16_t n) {
    const auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(static_cast<double>(n)) >> 32U);
    const std::uint32_t folded = (high & 0xFFFFU) ^ (high >> 16U);
    // The low byte of the old state survives a reseed.
    state_ = ((folded << 8U) & 0xFFFF00U) | (state_ & 0xFFU);
}

float RuntimeRandom::Draw() {
    Step();
    return Value();
}

double Fix(double x) { return std::trunc(x); }

double Int(double x) { return std::floor(x); }

std::int16_t RealToInteger(double x) {
    const double rounded = std::nearbyint(x);
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max())) {
        throw OverflowError("overflow");
    }
    return static_cast<std::int16_t>(rounded);
}

std::int16_t AddIntegers(std::int16_t a, std::int16_t b) {
    std::int16_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        throw OverflowError("overflow");
    }
    return sum;
}

std::int16_t WideCharCode(char16_t unit) { return std::bit_cast<std::int16_t>(unit); }

void AppendNumberText(std::int16_t n, std::u16string &out) {
    out.push_back(n < 0 ? u'-' : u' ');
    // Widened so that -32768 has a magnitude.
    auto magnitude = static_cast<std::uint32_t>(n < 0 ? -static_cast<std::int32_t>(n) : n);
    char16_t digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10U);
        magnitude /= 10U;
    } while (magnitude != 0U);
    while (count != 0) {
        out.push_back(digits[--count]);
    }
}

} // namespace textdice
