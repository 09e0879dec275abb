// JSON strings written from UTF-16 text that arrives in pieces, so that a
// line of any length is echoed in constant memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textdice {

class JsonString {
public:
    // The most bytes that Append writes for units units, and Finish writes.
    static constexpr std::size_t MostBytes(std::size_t units) { return 6 * units + 6; }

    // Writes units at out, as the inside of a JSON string in UTF-8; returns
    // the end of what it wrote. Every output is valid JSON and stays on one
    // line whatever the units: quotes, backslashes and controls are escaped,
    // U+2028 and U+2029 too (JavaScript before ES2019 ends a line there), and
    // a lone surrogate becomes \uXXXX. A high surrogate at the end waits for
    // the next piece.
    char *Append(char *out, std::u16string_view units);

    // Ends the string: a high surrogate still waiting is written alone.
    char *Finish(char *out);

    void Append(std::string &out, std::u16string_view units);
    void Finish(std::string &out);

private:
    // A unit that Append does not write inline, with the unit after it at
    // next (end when there is none): a pair's low unit, which the caller passes.
    [[gnu::noinline]] char *AppendUnusual(char *out, char16_t unit, const char16_t *next,
                                          const char16_t *end);

    char16_t waiting_ = 0; // a high surrogate that ended the last piece
};

} // namespace textdice
