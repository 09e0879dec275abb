#include "cli/json.h"

#include "cli/utf8.h"

#include <array>
#include <utility>

namespace textdice {

namespace {

char *Escape(char *out, char16_t unit) {
    constexpr std::string_view Short = "\"\"\\\\\nn\rr\tt"; // each unit, then its letter
    for (std::size_t i = 0; i < Short.size(); i += 2) {
        if (unit == static_cast<unsigned char>(Short[i])) {
            *out++ = '\\';
            *out++ = Short[i + 1];
            return out;
        }
    }
    constexpr std::string_view Hex = "0123456789abcdef";
    for (const char c : {'\\', 'u', Hex[unit >> 12U], Hex[(unit >> 8U) & 0xFU], Hex[(unit >> 4U) & 0xFU],
                         Hex[unit & 0xFU]}) {
        *out++ = c;
    }
    return out;
}

} // namespace

char *JsonString::Append(char *out, std::u16string_view units) {
    const char16_t *at = units.data();
    const char16_t *const end = at + units.size();
    if (waiting_ != 0 && at != end) [[unlikely]] {
        const char16_t high = std::exchange(waiting_, 0);
        out = AppendUnusual(out, high, at, end);
        at += IsLowSurrogate(*at) ? 1 : 0;
    }
    // The usual units inline: ASCII that prints as itself, then the three
    // bytes of kana, kanji and the half-width forms (U+3000 to U+D7FF and from
    // U+E000 on hold neither a surrogate nor U+2028 or U+2029).
    while (at != end) {
        const unsigned unit = *at++;
        if (unit - 0x20U < 0x60U && unit != '"' && unit != '\\') {
            *out++ = static_cast<char>(unit);
        } else if ((unit >= 0x3000U && unit < 0xD800U) || unit >= 0xE000U ||
                   (unit >= 0x800U && unit < 0x3000U && (unit | 1U) != 0x2029)) [[likely]] {
            out[0] = static_cast<char>(0xE0U | unit >> 12U);
            out[1] = static_cast<char>(0x80U | (unit >> 6U & 0x3FU));
            out[2] = static_cast<char>(0x80U | (unit & 0x3FU));
            out += 3;
        } else {
            out = AppendUnusual(out, static_cast<char16_t>(unit), at, end);
            at += IsHighSurrogate(static_cast<char16_t>(unit)) && at != end && IsLowSurrogate(*at) ? 1 : 0;
        }
    }
    return out;
}

char *JsonString::AppendUnusual(char *out, char16_t unit, const char16_t *next, const char16_t *end) {
    if (unit >= 0x80 && unit < 0x800) {
        return EncodeUtf8(out, unit);
    }
    if (!IsHighSurrogate(unit)) {
        return Escape(out, unit);
    }
    if (next == end) {
        waiting_ = unit; // its pair may start the next piece
        return out;
    }
    if (IsLowSurrogate(*next)) {
        return EncodeUtf8(out, 0x10000U + ((char32_t{unit} - 0xD800U) << 10U) + (char32_t{*next} - 0xDC00U));
    }
    return Escape(out, unit);
}

char *JsonString::Finish(char *out) { return waiting_ != 0 ? Escape(out, std::exchange(waiting_, 0)) : out; }

void JsonString::Append(std::string &out, std::u16string_view units) {
    const std::size_t size = out.size();
    out.resize(size + MostBytes(units.size()));
    out.resize(static_cast<std::size_t>(Append(out.data() + size, units) - out.data()));
}

void JsonString::Finish(std::string &out) {
    const std::size_t size = out.size();
    out.resize(size + MostBytes(0));
    out.resize(static_cast<std::size_t>(Finish(out.data() + size) - out.data()));
}

} // namespace textdice
