// Arbitrary bytes as textdice-roll's standard input: the answers must not
// depend on how the input is cut into reads, nor on whether messages share
// the answers' file; for UTF-8 there is one output line per input line, empty
// exactly for the lines that are not valid UTF-8. Never a crash. The first
// byte picks the kind, the encoding and the read size.
#include "cli/command_line.h"
#include "engine/roll_list.h"

#include <utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class TextInput final : public textdice::ByteInput {
public:
    TextInput(std::string_view text, std::size_t pieceSize) : text_(text), pieceSize_(pieceSize) {}

    textdice::ReadResult Read(std::span<char> buffer) override {
        const std::size_t size = std::min({buffer.size(), pieceSize_, text_.size()});
        std::copy_n(text_.begin(), size, buffer.begin());
        text_.remove_prefix(size);
        return {size, {}};
    }

private:
    std::string_view text_;
    std::size_t pieceSize_;
};

class TextOutput final : public textdice::ByteOutput {
public:
    std::error_code Write(std::string_view bytes) override {
        text.append(bytes);
        return {};
    }
    std::string text;
};

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result Roll(const std::vector<std::string> &arguments, std::string_view input, std::size_t pieceSize) {
    TextInput in(input, pieceSize);
    TextOutput out;
    TextOutput err;
    const int status = textdice::RunCommandLine(arguments, in, out, err);
    return {status, out.text, err.text};
}

// Output and errors in one file, as after 2>&1.
Result RollIntoOneFile(const std::vector<std::string> &arguments, std::string_view input,
                       std::size_t pieceSize) {
    TextInput in(input, pieceSize);
    TextOutput both;
    const int status =
        textdice::RunCommandLine(arguments, in, both, both, textdice::MessageOrder::AfterItsAnswer);
    return {status, both.text, {}};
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
    static const std::array<std::vector<std::string>, 4> Encodings{
        {{}, {"--encoding", "UTF-16LE"}, {"--encoding", "CP932"}, {"--encoding", "EUC-JP"}}};
    std::vector<std::string> arguments = Encodings.at((data[0] >> 2U) % 4);
    // Each kind of the engine's table, then --seed.
    const std::size_t mode = data[0] % (textdice::DiceKinds.size() + 1);
    arguments.emplace_back(mode < textdice::DiceKinds.size() ? textdice::DiceKinds.at(mode).Caption
                                                             : "--seed");
    const std::size_t pieceSize = 1 + (data[0] >> 4U);
    const std::string_view input(reinterpret_cast<const char *>(data) + 1, size - 1);

    const Result whole = Roll(arguments, input, input.size() + 1);
    const Result pieces = Roll(arguments, input, pieceSize);
    Require(whole.status == pieces.status && whole.out == pieces.out && whole.err == pieces.err);
    Require(whole.status >= 0 && whole.status <= 2);
    Require(whole.out.empty() || whole.out.back() == '\n');

    // In one file, the messages are among the answers, in the same order.
    const Result oneFile = RollIntoOneFile(arguments, input, pieceSize);
    Require(oneFile.status == whole.status);
    std::string answers;
    std::string messages;
    for (const std::string_view line : SplitLines(oneFile.out)) {
        (line.starts_with("textdice-roll: ") ? messages : answers).append(line).push_back('\n');
    }
    Require(answers == whole.out && messages == whole.err);

    // --json: an object for each answer line, with the same status, however
    // the input is cut.
    std::vector<std::string> json = arguments;
    json.insert(json.begin(), "--json");
    const Result jsonWhole = Roll(json, input, input.size() + 1);
    Require(jsonWhole.status == whole.status && jsonWhole.out == Roll(json, input, pieceSize).out);
    const auto objects = SplitLines(jsonWhole.out);
    Require(objects.size() == SplitLines(whole.out).size());
    for (const std::string_view object : objects) {
        Require(object.starts_with(R"({"text": ")") && object.ends_with("}"));
    }

    if (arguments.size() != 1 || input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF") ||
        input.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        return 0; // the line-for-line check below is UTF-8's
    }
    // A byte order mark is no part of the text: input that is only a mark has no lines.
    std::string_view text = input;
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    const auto inputLines = SplitLines(text);
    const auto outputLines = SplitLines(whole.out);
    Require(inputLines.size() == outputLines.size());
    bool anyBad = false;
    for (std::size_t i = 0; i < inputLines.size(); ++i) {
        const bool valid = utf8::is_valid(inputLines[i].begin(), inputLines[i].end());
        anyBad = anyBad || !valid;
        Require(outputLines[i].empty() == !valid);
    }
    Require((whole.status == 2) == anyBad);
    return 0;
}
