#include "runtime/runtime_services.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace textdice {

namespace {

constexpr std::uint32_t StateMask = 0xFFFFFF;
constexpr std::uint32_t Multiplier = 0xFD43FD;
constexpr std::uint32_t Increment = 0xC39EC3;
constexpr float StateScale = 1.0F / 16777216.0F; // 2^-24: exact for a 24-bit state

std::uint32_t NextState(std::uint32_t state) { return (state * Multiplier + Increment) & StateMask; }

float ValueOf(std::uint32_t state) { return static_cast<float>(state) * StateScale; }

template <class To, class From> To BitsOf(From value) {
    static_assert(sizeof(To) == sizeof(From));
    To bits; // std::bit_cast, which the web build's libc++ lacks
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

float RuntimeRandom::Reset(std::int16_t n) {
    const auto bits = BitsOf<std::uint32_t>(static_cast<float>(n));
    state_ = NextState((bits + (bits >> 24U)) & StateMask);
    return ValueOf(state_);
}

void RuntimeRandom::Reseed(std::int16_t n) {
    const auto high = static_cast<std::uint32_t>(BitsOf<std::uint64_t>(static_cast<double>(n)) >> 32U);
    const std::uint32_t folded = (high & 0xFFFFU) ^ (high >> 16U);
    // The low byte of the old state survives a reseed.
    state_ = ((folded << 8U) & 0xFFFF00U) | (state_ & 0xFFU);
}

float RuntimeRandom::Draw() {
    state_ = NextState(state_);
    return ValueOf(state_);
}

void RaiseOverflow() { throw OverflowError("overflow"); }

std::int16_t RealToInteger(double x) {
    const double nearest = std::nearbyint(x); // ties to even in the default rounding mode
    if (!(nearest >= std::numeric_limits<std::int16_t>::min() &&
          nearest <= std::numeric_limits<std::int16_t>::max())) {
        RaiseOverflow();
    }
    return static_cast<std::int16_t>(nearest);
}

std::int16_t AddIntegers(std::int16_t a, std::int16_t b) {
    const int sum = a + b;
    if (sum < std::numeric_limits<std::int16_t>::min() || sum > std::numeric_limits<std::int16_t>::max()) {
        RaiseOverflow();
    }
    return static_cast<std::int16_t>(sum);
}

void AppendNumberText(std::int16_t n, std::string &out) {
    char text[8]; // sign place and "32768"
    text[0] = n < 0 ? '-' : ' ';
    const int magnitude = n < 0 ? -static_cast<int>(n) : n;
    const auto end = std::to_chars(text + 1, text + sizeof text, magnitude).ptr;
    out.append(text, end);
}

} // namespace textdice
