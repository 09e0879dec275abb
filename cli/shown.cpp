#include "cli/shown.h"

#include <utf8.h>

#include <algorithm>

namespace textdice {

namespace {

bool MustBeEscaped(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code < 0xA0) // C0 and C1 controls and DEL
           || (code >= 0x202A && code <= 0x202E)        // embeddings and overrides
           || (code >= 0x2066 && code <= 0x2069);       // isolates
}

} // namespace

std::string Shown(std::string_view argument) {
    std::string shown;
    const auto escape = [&shown](char byte) {
        constexpr std::string_view Hex = "0123456789abcdef";
        const auto value = static_cast<unsigned char>(byte);
        shown.append("\\x").append(1, Hex[value >> 4U]).append(1, Hex[value & 0xFU]);
    };
    const char *it = argument.data();
    const char *const end = it + argument.size();
    while (it != end) {
        const char *const character = it;
        const bool valid = utf8::find_invalid(it, std::min(end, it + 4)) != it;
        const char32_t code = valid ? utf8::unchecked::next(it) : U'\0';
        if (!valid) {
            ++it;
        }
        if (!valid || MustBeEscaped(code)) {
            std::for_each(character, it, escape);
        } else {
            shown.append(character, it);
        }
    }
    return shown;
}

} // namespace textdice
