// Arbitrary bytes as the roller's standard input, through its batch code: one
// output line per input line, empty exactly for the lines that are not valid
// UTF-8, and never a crash. The first byte picks the kind (or seeds).
#include "cli/roller.h"

#include <utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::optional<textdice::DiceKind> kind;
    if (data[0] % 4 != 3) {
        kind = textdice::DiceKinds.at(data[0] % 4).Kind;
    }
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);

    textdice::Roller roller(kind);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = roller.RunBatch(in, out, err);

    const std::string output = out.str();
    Require(output.empty() || output.back() == '\n');
    const auto inputLines = SplitLines(input);
    const auto outputLines = SplitLines(output);
    Require(inputLines.size() == outputLines.size());
    bool anyBad = false;
    for (std::size_t i = 0; i < inputLines.size(); ++i) {
        std::string_view line = inputLines[i];
        if (i == 0 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const bool valid = utf8::is_valid(line.begin(), line.end());
        anyBad = anyBad || !valid;
        Require(outputLines[i].empty() == !valid);
    }
    Require((status == 2) == anyBad);
    Require(status >= 0 && status <= 2);
    return 0;
}
