#include "cli/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace textdice {

namespace {

// Sixteen bytes at once, with GCC's and Clang's vector extensions: SSE2 on
// x86-64, NEON on ARM, and plain code where the machine has neither.
using Bytes = std::uint8_t __attribute__((vector_size(16)));

// The bytes that may need escaping, each as 0xFF: controls, quotes,
// backslashes and 0xE2, which begins U+2028 and U+2029 (and the rest of
// U+2000 to U+2FFF).
Bytes MayNeedEscaping(Bytes bytes) {
    const auto marked = (bytes < 0x20) | (bytes == '"') | (bytes == '\\') | (bytes == 0xE2);
    return reinterpret_cast<Bytes>(marked);
}

// Where the first marked byte is among the first size (at most 16) of
// marked; size when there is none.
std::size_t FirstMarked(Bytes marked, std::size_t size) {
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &marked, sizeof marked);
    // The first byte in memory is the lowest on little-endian machines.
    const auto bytesBefore = [](std::uint64_t half) {
        const int bits =
            std::endian::native == std::endian::little ? std::countr_zero(half) : std::countl_zero(half);
        return static_cast<std::size_t>(bits) / 8;
    };
    const std::size_t first = halves[0] != 0 ? bytesBefore(halves[0]) : 8 + bytesBefore(halves[1]);
    return std::min(first, size);
}

// The character at at that MayNeedEscaping marked: written escaped, or as
// itself when it needs no escape after all. Returns the end of what it wrote.
char *EscapeOne(char *out, const char *&at, const char *end) {
    const auto byte = static_cast<unsigned char>(*at);
    if (byte == 0xE2) {
        // U+2028 and U+2029: E2 80 A8 and E2 80 A9.
        const bool separator =
            end - at >= 3 && at[1] == '\x80' && (static_cast<unsigned char>(at[2]) | 1U) == 0xA9;
        if (!separator) {
            *out++ = *at++;
            return out;
        }
        const std::string_view escaped = at[2] == '\xA8' ? "\\u2028" : "\\u2029";
        at += 3;
        return std::copy(escaped.begin(), escaped.end(), out);
    }
    ++at;
    constexpr std::string_view Short = "\"\"\\\\\nn\rr\tt"; // each byte, then its letter
    for (std::size_t i = 0; i < Short.size(); i += 2) {
        if (byte == static_cast<unsigned char>(Short[i])) {
            *out++ = '\\';
            *out++ = Short[i + 1];
            return out;
        }
    }
    constexpr std::string_view Hex = "0123456789abcdef";
    for (const char c : {'\\', 'u', '0', '0', Hex[byte >> 4U], Hex[byte & 0xFU]}) {
        *out++ = c;
    }
    return out;
}

} // namespace

char *AppendJsonText(char *out, std::string_view text) {
    const char *at = text.data();
    const char *const end = at + text.size();
    // Sixteen bytes are copied at once, and those before the first that may
    // need escaping are kept: usually all that are left of the text.
    while (at < end) {
        Bytes bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        std::memcpy(out, &bytes, sizeof bytes);
        const auto left = static_cast<std::size_t>(end - at);
        const std::size_t clean = FirstMarked(MayNeedEscaping(bytes), std::min(left, sizeof bytes));
        at += clean;
        out += clean;
        if (clean < left && clean < sizeof bytes) {
            out = EscapeOne(out, at, end);
        }
    }
    return out;
}

} // namespace textdice
