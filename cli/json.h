// JSON strings written from UTF-8 text that arrives in pieces of whole
// characters, so that a line of any length is echoed in constant memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace textdice {

// Text is read, and written, sixteen bytes at a time: this many bytes after
// it must be readable, and after what is written, writable.
inline constexpr std::size_t JsonTextSlack = 16;

// The most bytes that AppendJsonText writes for text of size bytes.
constexpr std::size_t MostJsonBytes(std::size_t size) { return 6 * size + JsonTextSlack; }

// Writes valid UTF-8 text at out as the inside of a JSON string; returns the
// end of what it wrote. Every output is valid JSON and stays on one line
// whatever the text: quotes, backslashes and controls are escaped, U+2028
// and U+2029 too (JavaScript before ES2019 ends a line there).
char *AppendJsonText(char *out, std::string_view text);

} // namespace textdice
