// Arguments as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace textdice {

// The argument with whatever could move a terminal about, or turn the text
// of the message around it, written as \xNN for each of its bytes: bytes that
// are not UTF-8, control characters and the bidirectional controls.
std::string Shown(std::string_view argument);

} // namespace textdice
