// The command-line roller's work, apart from argument parsing: one request per
// text, the line that the window's output box would show, and the exit status.
#pragma once

#include "engine/roll_list.h"

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace textdice {

// The kind whose caption is name, letters in either case ("1d6" is 1D6).
std::optional<DiceKind> DiceKindFromName(std::string_view name);

// How a run went, worst first: the exit status is the worst outcome seen.
enum class RollerOutcome : std::uint8_t { Rolled = 0, TooShort = 1, BadInput = 2 };

class Roller {
public:
    // Rolls kind for each text, or prints each text's seed when kind is empty.
    explicit Roller(std::optional<DiceKind> kind) : kind_(kind) {}

    // Appends the answer to one UTF-8 text to out, without a line end: the
    // roll line (or seed), the too-short message, or nothing for bad UTF-8.
    RollerOutcome Answer(std::string_view utf8Text, std::string &out);

    [[nodiscard]] int ExitStatus() const { return static_cast<int>(worst_); }

    // Answers each text in turn, one line each. Bad texts are named on err by
    // their 1-based position ("argument 2").
    int RunTexts(std::span<const std::string> texts, std::ostream &out, std::ostream &err);
    // Answers each line of in, one line each, holding one line at a time.
    int RunBatch(std::istream &in, std::ostream &out, std::ostream &err);

private:
    RollerOutcome AnswerText(std::string_view utf8Text, std::string &out);

    std::optional<DiceKind> kind_;
    RuntimeRandom random_;
    std::vector<char16_t> units_; // a request's text as UTF-16; only grows, so it is not refilled per line
    RollerOutcome worst_ = RollerOutcome::Rolled;
};

} // namespace textdice
