#include "cli/shown.h"

#include "cli/utf8.h"

#include <algorithm>
#include <array>

namespace textdice {

namespace {

// Characters that move a terminal about, reorder the text around them or
// hide themselves: the C0 and C1 controls and DEL, the line and paragraph
// separators, and every format character (Unicode 15.1's Cf, which holds
// the Bidi_Control set: the marks, embeddings, overrides and isolates).
struct CodeRange {
    // cppcheck-suppress unusedStructMember ; read through the range that lower_bound finds
    char32_t first;
    char32_t last;
};
constexpr std::array<CodeRange, 23> Escaped{{
    {0x0, 0x1F},        {0x7F, 0x9F},       {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},
    {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool MustBeEscaped(char32_t code) {
    // The first range whose end is not below code.
    const auto *range =
        std::lower_bound(Escaped.begin(), Escaped.end(), code,
                         [](const CodeRange &each, char32_t value) { return each.last < value; });
    return range != Escaped.end() && range->first <= code;
}

} // namespace

std::string Shown(std::string_view argument) {
    std::string shown;
    const auto *it = reinterpret_cast<const unsigned char *>(argument.data());
    const auto *const end = it + argument.size();
    while (it != end) {
        const Utf8Character character = NextUtf8Character(it, end);
        const std::size_t size = std::max<std::size_t>(character.size, 1);
        if (character.size == 0 || MustBeEscaped(character.code)) {
            constexpr std::string_view Hex = "0123456789abcdef";
            for (std::size_t i = 0; i < size; ++i) {
                shown.append("\\x").append(1, Hex[it[i] >> 4U]).append(1, Hex[it[i] & 0xFU]);
            }
        } else {
            shown.append(reinterpret_cast<const char *>(it), size);
        }
        it += size;
    }
    return shown;
}

} // namespace textdice
