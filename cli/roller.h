// The command-line roller's work, apart from the command line: one request per
// text or per line of input, the line that the window's output box would show,
// and the exit status.
#pragma once

#include "cli/byte_stream.h"
#include "cli/decoder.h"
#include "cli/json.h"
#include "cli/line_reader.h"
#include "engine/roll_list.h"
#include "engine/text_seed.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textdice {

// How a run went, worst first: the exit status is the worst outcome seen.
enum class RollerOutcome : std::uint8_t { Rolled = 0, TooShort = 1, BadInput = 2 };

// Where messages go relative to the answers.
enum class MessageOrder : std::uint8_t {
    // Gathered and written after the answers they follow: for output and
    // errors that go to different files.
    Batched,
    // Each put right after its line's answer and written with the answers,
    // through out: for output and errors that share one file (2>&1), where
    // that order is all the reader sees.
    AfterItsAnswer,
};

enum class AnswerForm : std::uint8_t {
    // The line that the window shows; an empty line for a text that is not
    // valid, whose message goes to err.
    Plain,
    // One JSON object a line (JSON Lines), the text echoed whole beside its
    // results, or with an "error": a script needs no other stream.
    Json,
};

// Output gathered for one write, appended to in place: writing the answers
// is most of the roller's work.
class Gathered {
public:
    // Where up to size more bytes go; Grown takes the end of what was put there.
    char *Room(std::size_t size) {
        if (size > data_.size() - size_) [[unlikely]] {
            data_.resize(std::max(size_ + size, 2 * data_.size()));
        }
        return data_.data() + size_;
    }
    void Grown(const char *end) { size_ = static_cast<std::size_t>(end - data_.data()); }
    void Append(std::string_view text) { Grown(std::copy(text.begin(), text.end(), Room(text.size()))); }
    [[nodiscard]] std::string_view Text() const { return {data_.data(), size_}; }
    void Clear() { size_ = 0; }

private:
    std::string data_; // its size is the room; the first size_ bytes are gathered
    std::size_t size_ = 0;
};

class Roller {
public:
    // Rolls kind for each text, or gives each text's seed when kind is empty.
    // Answers go to out; messages about bad texts, and failures, to err.
    Roller(std::optional<DiceKind> kind, ByteOutput &out, ByteOutput &err,
           MessageOrder order = MessageOrder::Batched, AnswerForm form = AnswerForm::Plain);

    // Answers one text given as argument number argument (counted as the user counts).
    void RollArgument(std::string_view text, std::size_t argument);

    // Tells err message (without "textdice-roll: " and the LF), after the answers so far.
    void Report(std::string_view message);

    // Answers each line of in, one line each, in constant memory: the answers
    // so far are written before each read, so a terminal sees each answer as
    // soon as its line is typed. Stops at the first failed read or write.
    void RollLines(ByteInput &in, InputEncoding encoding);

    // Writes what is still gathered: after the last RollArgument.
    void Finish() { Flush(); }

    [[nodiscard]] int ExitStatus() const { return static_cast<int>(worst_); }

private:
    // Appends the answer to a text, given by its first units, or nothing when
    // it is not valid: the answer kept for its seed, in either form. In JSON, a
    // text without a seed gets where ("line" or "argument") and its number,
    // counted from 1, and the error: the too-short message, or error.
    void Answer(std::optional<std::u16string_view> first, std::string_view where, std::size_t number,
                std::string_view error) {
        if (const auto seed = first ? SeedFromText(*first) : std::nullopt) {
            answers_.Append(AnswerWithSeed(*seed));
            return;
        }
        AnswerWithoutSeed(first.has_value(), where, number, error);
    }
    // A text too short or not valid: off the usual path.
    [[gnu::noinline]] void AnswerWithoutSeed(bool tooShort, std::string_view where, std::size_t number,
                                             std::string_view error);
    // The answer, LF included, for a text with this seed: made once per run.
    // In JSON, what follows the text: its kind, seed and results.
    std::string_view AnswerWithSeed(TextSeed seed) {
        const KeptAnswer &kept = kept_.at(static_cast<std::size_t>(seed - MinTextSeed));
        if (kept.size == 0) [[unlikely]] {
            MakeAnswer(seed);
        }
        return std::string_view(answerText_).substr(kept.offset, kept.size);
    }
    // Kept out of line: the answers are made 991 times at most, and looked up on every line.
    [[gnu::noinline]] void MakeAnswer(TextSeed seed);
    // JSON: the text, in as many pieces as it comes in (JsonTextSlack bytes
    // readable after each), the last ending the string; Answer writes the rest
    // of the object.
    void Echo(std::string_view text, bool ends);
    // A line that is not valid or holds NUL bytes: off the usual path.
    [[gnu::noinline]] void AnswerUnusualLine(const LineReader::Piece &end, std::u16string_view first,
                                             std::size_t number, std::string_view encoding);
    // Writes the answers gathered so far, then the messages about them. False
    // once a write has failed (which err has been told).
    bool Flush();
    bool FlushWhenFull(); // once the answers or messages have grown to about a read's size
    void Fail(std::string_view message);

    // Where a seed's answer lies in answerText_; size 0 until it is made.
    struct KeptAnswer {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    std::optional<DiceKind> kind_;
    ByteOutput &out_;
    ByteOutput &err_;
    MessageOrder order_;
    AnswerForm form_;
    SeedAnswers rolls_;        // the engine's answers, and the roller's one generator
    std::string tooShortLine_; // as UTF-8, with its LF (plain answers)
    // A text's answer depends on its seed alone: each is made once, and kept.
    std::array<KeptAnswer, TextSeedCount> kept_{};
    std::string answerText_;
    Gathered answers_;
    std::string messages_;
    bool failed_ = false;
    RollerOutcome worst_ = RollerOutcome::Rolled;
    bool echoing_ = false; // JSON: the object's text has begun
};

} // namespace textdice
