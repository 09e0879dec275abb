// The roller's one UTF-8 decoder and encoder: standard input, the arguments
// and the messages all go through these.
#pragma once

#include <cstddef>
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

// Appends code (a scalar value, or a lone surrogate as its three bytes) in UTF-8.
inline void AppendUtf8(std::string &text, char32_t code) {
    const auto byte = [&text](char32_t value) { text.push_back(static_cast<char>(value)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | code >> 6U);
        byte(0x80 | (code & 0x3FU));
    } else if (code < 0x10000) {
        byte(0xE0 | code >> 12U);
        byte(0x80 | (code >> 6U & 0x3FU));
        byte(0x80 | (code & 0x3FU));
    } else {
        byte(0xF0 | code >> 18U);
        byte(0x80 | (code >> 12U & 0x3FU));
        byte(0x80 | (code >> 6U & 0x3FU));
        byte(0x80 | (code & 0x3FU));
    }
}

} // namespace textdice
