#include "cli/json.h"

#include "cli/utf8.h"

namespace textdice {

namespace {

void Escape(std::string &out, char16_t unit) {
    switch (unit) {
    case u'"':
        out.append("\\\"");
        return;
    case u'\\':
        out.append("\\\\");
        return;
    case u'\n':
        out.append("\\n");
        return;
    case u'\r':
        out.append("\\r");
        return;
    case u'\t':
        out.append("\\t");
        return;
    default:
        break;
    }
    constexpr std::string_view Hex = "0123456789abcdef";
    out.append("\\u");
    for (unsigned shift = 12;; shift -= 4) {
        out.push_back(Hex[(unit >> shift) & 0xFU]);
        if (shift == 0) {
            break;
        }
    }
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
