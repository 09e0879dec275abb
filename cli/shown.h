// Arguments as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace textdice {

// The argument with whatever could move a terminal about, reorder the text of
// the message around it or hide itself, written as \xNN for each of its
// bytes: bytes that are not UTF-8, control characters, the line and paragraph
// separators and the format characters (the bidirectional controls among them).
std::string Shown(std::string_view argument);

} // namespace textdice
