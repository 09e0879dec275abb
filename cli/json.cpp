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
    char16_t waiting = waiting_; // a local: stores through out may alias a member
    for (const char16_t unit : units) {
        if (waiting != 0) [[unlikely]] {
            const char16_t high = std::exchange(waiting, 0);
            if (IsLowSurrogate(unit)) {
                // cppcheck-suppress redundantAssignment ; read by the next unit, or returned
                out = EncodeUtf8(out,
                                 0x10000U + ((char32_t{high} - 0xD800U) << 10U) + (char32_t{unit} - 0xDC00U));
                continue;
            }
            out = Escape(out, high);
        }
        if (unit < 0x80) {
            if (unit < 0x20 || unit == u'"' || unit == u'\\') {
                out = Escape(out, unit);
            } else {
                *out++ = static_cast<char>(unit);
            }
        } else if (unit >= 0x800 && (unit & 0xF800U) != 0xD800 && (unit | 1U) != 0x2029) [[likely]] {
            *out++ = static_cast<char>(0xE0U | unit >> 12U);
            *out++ = static_cast<char>(0x80U | (unit >> 6U & 0x3FU));
            *out++ = static_cast<char>(0x80U | (unit & 0x3FU));
        } else if (IsHighSurrogate(unit)) {
            waiting = unit;
        } else if (unit < 0x800) {
            out = EncodeUtf8(out, unit);
        } else {
            out = Escape(out, unit);
        }
    }
    waiting_ = waiting;
    return out;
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
