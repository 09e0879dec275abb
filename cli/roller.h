// The command-line roller's work, apart from the command line: one request per
// text or per line of input, the line that the window's output box would show,
// and the exit status.
#pragma once

#include "cli/byte_stream.h"
#include "cli/decoder.h"
#include "engine/roll_list.h"
#include "engine/text_seed.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textdice {

// The kind whose caption is name, letters in either case ("1d6" is 1D6).
std::optional<DiceKind> DiceKindFromName(std::string_view name);

// How a run went, worst first: the exit status is the worst outcome seen.
enum class RollerOutcome : std::uint8_t { Rolled = 0, TooShort = 1, BadInput = 2 };

// What decides a line's answer, gathered as its units stream past: the first
// units, and whether it ends in CR (which is dropped) and is valid. However
// long the line, this is all that is kept of it.
class LineText {
public:
    void Add(std::u16string_view units);
    void MarkInvalid() { valid_ = false; }

    [[nodiscard]] bool Started() const { return count_ != 0 || !valid_; }
    [[nodiscard]] bool Valid() const { return valid_; }
    // As much of the line, without its final CR, as decides the answer.
    [[nodiscard]] std::u16string_view Text() const;

private:
    // One unit past the seed's, to tell a final CR from a fifth unit.
    std::array<char16_t, SeedUnitCount + 1> first_{};
    std::size_t count_ = 0; // units kept; the line may have many more
    bool endsInCarriageReturn_ = false;
    bool valid_ = true;
};

class Roller {
public:
    // Rolls kind for each text, or gives each text's seed when kind is empty.
    // Answers go to out; messages about bad texts, and failures, to err.
    Roller(std::optional<DiceKind> kind, ByteOutput &out, ByteOutput &err);

    // Answers each text, one line each. Bad texts are named on err as the
    // user counts them: texts[0] is argument firstArgument.
    void RollTexts(std::span<const std::string> texts, std::size_t firstArgument);

    // Answers each line of in, one line each, in constant memory: the answers
    // so far are written before each read, so a terminal sees each answer as
    // soon as its line is typed. Stops at the first failed read or write.
    void RollLines(ByteInput &in, InputEncoding encoding);

    // 0 all rolled, 1 a text was too short, 2 bad input or a failed read or write.
    [[nodiscard]] int ExitStatus() const { return static_cast<int>(worst_); }

private:
    // Appends the answer to a text (nothing when it is not valid) and an LF.
    void Answer(std::optional<std::u16string_view> text);
    void FinishLine(LineText &line, std::size_t number, const InputEncoding &encoding);
    // Writes the answers gathered so far, then the messages about them: with
    // both streams on one file, a message follows the answers before its line.
    // False once a write has failed (which err has been told).
    bool Flush();
    // Flushes once the answers or messages have grown to a read's size.
    bool FlushWhenFull();
    void Fail(std::string_view message);

    std::optional<DiceKind> kind_;
    ByteOutput &out_;
    ByteOutput &err_;
    RuntimeRandom random_;
    std::string tooShortMessage_; // as UTF-8
    std::string answers_;
    std::string messages_;
    bool failed_ = false;
    RollerOutcome worst_ = RollerOutcome::Rolled;
};

} // namespace textdice
