// JSON strings written from UTF-16 text that arrives in pieces, so that a
// line of any length is echoed in constant memory.
#pragma once

#include <string>
#include <string_view>

namespace textdice {

class JsonString {
public:
    // Appends units to out, as the inside of a JSON string in UTF-8. Every
    // output is valid JSON and stays on one line whatever the units: quotes,
    // backslashes and controls are escaped, U+2028 and U+2029 too (JavaScript
    // before ES2019 ends a line there), and a lone surrogate becomes \uXXXX.
    // A high surrogate at the end waits for the next piece.
    void Append(std::string &out, std::u16string_view units);

    // Ends the string: a high surrogate still waiting is written alone.
    void Finish(std::string &out);

private:
    char16_t waiting_ = 0; // a high surrogate that ended the last piece
};

} // namespace textdice
