// The roller's one UTF-8 checker, decoder and encoder, and UTF-16's
// surrogates: standard input, the arguments, the messages and JSON all go
// through these. Text travels through the roller as UTF-8; only the seed's
// first units are UTF-16.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace textdice {

// One UTF-8 character: its code point and its length in bytes.
struct Utf8Character {
    char32_t code = 0;
    std::size_t size = 0; // 0: the bytes are not a well-formed character, or end cuts it short
};

// The character that bytes begins with (bytes != end). The well-formed
// sequences of Unicode's table 3-7: the second byte's range shuts out overlong
// forms, surrogates and code points beyond U+10FFFF.
inline Utf8Character NextUtf8Character(const unsigned char *bytes, const unsigned char *end) {
    const unsigned lead = bytes[0];
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t size = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return {};
    }
    if (static_cast<std::size_t>(end - bytes) < size || bytes[1] < low || bytes[1] > high) {
        return {};
    }
    char32_t code = lead & (0x7FU >> size);
    for (std::size_t i = 1; i < size; ++i) {
        if ((bytes[i] & 0xC0U) != 0x80) {
            return {};
        }
        code = code << 6U | (bytes[i] & 0x3FU);
    }
    return {code, size};
}

// A surrogate pair is a high unit then a low unit; alone, either is not valid.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The code point of a pair, and the pair of a code point from U+10000 on.
constexpr char32_t CodeOfPair(char16_t high, char16_t low) {
    return 0x10000U + ((char32_t{high} - 0xD800U) << 10U) + (char32_t{low} - 0xDC00U);
}
constexpr char16_t HighUnitOf(char32_t code) { return static_cast<char16_t>(0xD7C0U + (code >> 10U)); }
constexpr char16_t LowUnitOf(char32_t code) { return static_cast<char16_t>(0xDC00U + (code & 0x3FFU)); }
static_assert(CodeOfPair(HighUnitOf(0x1F3B2), LowUnitOf(0x1F3B2)) == 0x1F3B2);

struct Utf8Checked {
    std::size_t valid = 0; // the bytes of whole, well-formed characters at the front
    bool stopped = false;  // at a sequence that is not well formed, or that the bytes cut short
};

// How much of the front of bytes is well-formed UTF-8. This is the batch
// mode's usual input: every byte of it passes through here.
inline Utf8Checked CheckUtf8(std::span<const char> bytes) {
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const auto *at = begin;
    while (at != end) {
        const unsigned lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // Three bytes, as kana and kanji take: from a lead that has neither
        // overlong forms (E0) nor surrogates (ED), two continuation bytes.
        if (lead - 0xE1U < 0xFU && lead != 0xED && end - at >= 3 &&
            ((at[1] | at[2] << 8U) & 0xC0C0U) == 0x8080) {
            at += 3;
            continue;
        }
        const std::size_t size = NextUtf8Character(at, end).size;
        if (size == 0) {
            return {static_cast<std::size_t>(at - begin), true};
        }
        at += size;
    }
    return {bytes.size(), false};
}

// The first UTF-16 units of valid UTF-8, as many as units holds (a pair's
// high unit alone when one place is left); returns how many it wrote.
inline std::size_t FirstUnits(std::string_view utf8, std::span<char16_t> units) {
    const auto *at = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = at + utf8.size();
    char16_t *out = units.data();
    char16_t *const last = out + units.size();
    while (out != last && at != end) {
        unsigned code = *at++;
        if (code >= 0xF0) { // a pair
            code = (code & 0x07U) << 18U | (at[0] & 0x3FU) << 12U | (at[1] & 0x3FU) << 6U | (at[2] & 0x3FU);
            at += 3;
            *out++ = HighUnitOf(code);
            if (out == last) {
                break;
            }
            code = LowUnitOf(code);
        } else if (code >= 0xE0) {
            code = (code & 0x0FU) << 12U | (at[0] & 0x3FU) << 6U | (at[1] & 0x3FU);
            at += 2;
        } else if (code >= 0x80) {
            code = (code & 0x1FU) << 6U | (at[0] & 0x3FU);
            ++at;
        }
        *out++ = static_cast<char16_t>(code);
    }
    return static_cast<std::size_t>(out - units.data());
}

// Writes code (a scalar value, or a lone surrogate as its three bytes) in
// UTF-8 at out; returns the end of what it wrote.
inline char *EncodeUtf8(char *out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
        return out;
    }
    // The lead byte, then six bits a byte, the highest first.
    const unsigned following = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    constexpr std::array<unsigned, 4> Leads{0, 0xC0, 0xE0, 0xF0};
    *out++ = static_cast<char>(Leads.at(following) | code >> (6 * following));
    for (unsigned shift = 6 * following; shift != 0;) {
        shift -= 6;
        *out++ = static_cast<char>(0x80U | (code >> shift & 0x3FU));
    }
    return out;
}

// Appends code's UTF-8, as EncodeUtf8 writes it.
inline void AppendUtf8(std::string &text, char32_t code) {
    std::array<char, 4> bytes{};
    text.append(bytes.data(), EncodeUtf8(bytes.data(), code));
}

} // namespace textdice
