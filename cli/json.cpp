#include "cli/json.h"

#include "cli/utf8.h"

#include <algorithm>
#include <array>

namespace textdice {

namespace {

void Escape(std::string &out, char16_t unit) {
    struct ShortEscape {
        char16_t unit;
        // cppcheck-suppress unusedStructMember ; read through the entry that find_if returns
        std::string_view text;
    };
    static constexpr std::array<ShortEscape, 5> Short{
        {{u'"', "\\\""}, {u'\\', "\\\\"}, {u'\n', "\\n"}, {u'\r', "\\r"}, {u'\t', "\\t"}}};
    const auto *found = std::find_if(Short.begin(), Short.end(),
                                     [unit](const ShortEscape &each) { return each.unit == unit; });
    if (found != Short.end()) {
        out.append(found->text);
        return;
    }
    constexpr std::string_view Hex = "0123456789abcdef";
    out.append(
        {'\\', 'u', Hex[unit >> 12U], Hex[(unit >> 8U) & 0xFU], Hex[(unit >> 4U) & 0xFU], Hex[unit & 0xFU]});
}

} // namespace

void JsonString::Append(std::string &out, std::u16string_view units) {
    for (const char16_t unit : units) {
        if (waiting_ != 0) {
            const char16_t high = waiting_;
            waiting_ = 0;
            if (IsLowSurrogate(unit)) {
                AppendUtf8(out, 0x10000U + ((char32_t{high} - 0xD800U) << 10U) + (char32_t{unit} - 0xDC00U));
                continue;
            }
            Escape(out, high);
        }
        if (unit >= 0x20 && unit < 0x80 && unit != u'"' && unit != u'\\') {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x20 || unit == u'"' || unit == u'\\' || unit == 0x2028 || unit == 0x2029 ||
                   IsLowSurrogate(unit)) {
            Escape(out, unit);
        } else if (IsHighSurrogate(unit)) {
            waiting_ = unit;
        } else {
            AppendUtf8(out, unit);
        }
    }
}

void JsonString::Finish(std::string &out) {
    if (waiting_ != 0) {
        Escape(out, waiting_);
        waiting_ = 0;
    }
}

} // namespace textdice
