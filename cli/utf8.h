// The roller's one UTF-8 decoder and encoder, and UTF-16's surrogates:
// standard input, the arguments, the messages and JSON all go through these.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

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

struct Utf8Decoded {
    std::size_t read = 0;    // bytes taken from the front
    std::size_t written = 0; // units put at the front
    bool stopped = false;    // at a sequence that is not well formed, or that the bytes cut short
};

// Decodes UTF-8 from the front of bytes into UTF-16 units until either runs
// out (a character may want two units) or a sequence is not well formed. This
// is the batch mode's usual input: every byte of it passes through here.
inline Utf8Decoded DecodeUtf8(std::span<const char> bytes, std::span<char16_t> units) {
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = begin + bytes.size();
    const auto *at = begin;
    char16_t *out = units.data();
    char16_t *const last = units.data() + units.size() - 1; // the last room, kept for a pair
    while (at != end && out < last) {
        const unsigned lead = *at;
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            ++at;
            continue;
        }
        // Three bytes, as kana and kanji take, checked without branching on
        // each byte: two continuation bytes, neither overlong nor a surrogate.
        if ((lead & 0xF0U) == 0xE0 && end - at >= 3) {
            const unsigned second = at[1] ^ 0x80U;
            const unsigned third = at[2] ^ 0x80U;
            const unsigned code = (lead & 0x0FU) << 12U | second << 6U | third;
            if ((second | third) < 0x40 && code >= 0x800 && (code & 0xF800U) != 0xD800) {
                *out++ = static_cast<char16_t>(code);
                at += 3;
                continue;
            }
        }
        const Utf8Character character = NextUtf8Character(at, end);
        if (character.size == 0) {
            return {static_cast<std::size_t>(at - begin), static_cast<std::size_t>(out - units.data()), true};
        }
        if (character.code < 0x10000) {
            *out++ = static_cast<char16_t>(character.code);
        } else {
            *out++ = static_cast<char16_t>(0xD7C0 + (character.code >> 10U));
            *out++ = static_cast<char16_t>(0xDC00 + (character.code & 0x3FFU));
        }
        at += character.size;
    }
    return {static_cast<std::size_t>(at - begin), static_cast<std::size_t>(out - units.data()), false};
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
