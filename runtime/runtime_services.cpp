#include "runtime_services.h"

#include <bit>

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

void RuntimeRandom::DrawMany(std::span<float> values) {
#pragma GCC unroll 4
    for (float &value : values) {
        Step();
        value = Value();
    }
}

void RaiseOverflow() { throw OverflowError("overflow"); }

} // namespace textdice
