/*
 * Turns each argument or input line into one answer, in plain or JSON Lines form. Answers go into
 * answers_, and messages go into messages_ (or, with AfterItsAnswer in plain form, into answers_).
 * Flush writes the answers first and the messages after them. A seed's answer text is made once by
 * MakeAnswer, stored in answerText_ and found again through kept_. In JSON, Echo opens the object
 * and writes the escaped text in pieces, leaving the string open, and Answer closes it. worst_
 * holds the exit status, and after Fail no further writes happen.
 */
#include "cli/roller.h"

#include "cli/utf8.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace textdice {

namespace {

// Output is written once it has grown to about a read's size.
constexpr std::size_t FlushSize = std::size_t{64} * 1024;

// Windows hands the arguments over in UTF-16, Linux as bytes.
#ifdef _WIN32
constexpr std::string_view NotValidArgument = "not valid UTF-16";
#else
constexpr std::string_view NotValidArgument = "not valid UTF-8";
#endif

} // namespace

Roller::Roller(std::optional<DiceKind> kind, ByteOutput &out, ByteOutput &err, MessageOrder order,
               AnswerForm form)
    : kind_(kind), out_(out), err_(err), order_(order), form_(form) {
    for (const char16_t unit : TooShortMessage) { // all of it prints as itself in JSON
        AppendUtf8(tooShortLine_, unit);
    }
    // In JSON this has no LF, because AnswerWithoutSeed puts the message inside the "error" string
    // and ends the object itself.
    if (form_ == AnswerForm::Plain) {
        tooShortLine_.push_back('\n');
    }
}

void Roller::MakeAnswer(TextSeed seed) {
    // The index is seed - MinTextSeed, and at() throws for a seed outside the table.
    KeptAnswer &kept = kept_.at(static_cast<std::size_t>(seed - MinTextSeed));
    kept.offset = static_cast<std::uint32_t>(answerText_.size());
    const auto number = [this](int value) {
        // to_chars writes no terminator; the text taken is the range up to its returned ptr.
        std::array<char, 8> digits{};
        answerText_.append(digits.data(),
                           std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
    };
    const RollList *list = kind_ ? &rolls_.Of(seed, *kind_) : nullptr;
    if (form_ == AnswerForm::Json) {
        // Echo has left the string open, so every kept JSON answer begins by closing it, e.g. `",
        // "kind": "…", "seed": 5, "results": [3, 1]}` and then the LF.
        answerText_.push_back('"'); // the text's closing quote
        if (kind_) {
            answerText_.append(R"(, "kind": ")").append(InfoOf(*kind_).Caption).append("\"");
        }
        answerText_.append(", \"seed\": ");
        number(seed);
        // The first result opens the array, and each later one is preceded by a comma.
        for (std::size_t i = 0; list && i < list->size(); ++i) {
            answerText_.append(i == 0 ? ", \"results\": [" : ", ");
            number((*list)[i]);
        }
        answerText_.append(list ? "]}" : "}");
    } else if (list) {
        answerText_.append(RenderRollList(*list));
    } else {
        number(seed);
    }
    answerText_.push_back('\n');
    // The size always counts at least the LF, so a size of 0 in kept_ can only mean the answer is
    // not made yet.
    kept.size = static_cast<std::uint32_t>(answerText_.size() - kept.offset);
}

void Roller::Echo(std::string_view text, bool ends) {
    constexpr std::string_view Opening = R"({"text": ")";
    char *out = answers_.Room(Opening.size() + MostJsonBytes(text.size()));
    // Only a line's first piece writes the opening; echoing_ stays set until a piece ends the
    // line.
    if (!echoing_) {
        out = std::copy(Opening.begin(), Opening.end(), out);
    }
    echoing_ = !ends;
    answers_.Grown(AppendJsonText(out, text));
}

void Roller::AnswerWithoutSeed(bool tooShort, std::string_view where, std::size_t number,
                               std::string_view error) {
    // The outcomes are ordered Rolled < TooShort < BadInput, so max keeps the worst one.
    worst_ = std::max(worst_, tooShort ? RollerOutcome::TooShort : RollerOutcome::BadInput);
    if (form_ == AnswerForm::Plain) {
        // An invalid text gets an empty line here; its message goes out through Report.
        answers_.Append(tooShort ? std::string_view(tooShortLine_) : "\n");
        return;
    }
    // This closes the echoed string, then adds e.g. `", "line": 3, "error": "not valid UTF-8"}`.
    answers_.Append(std::string(R"(", ")").append(where).append("\": ").append(std::to_string(number)));
    answers_.Append(std::string(R"(, "error": ")").append(tooShort ? tooShortLine_ : error).append("\"}\n"));
}

void Roller::Report(std::string_view message) {
    // In one file, the message goes out with the answers, right after its own;
    // not amid JSON Lines, which a script reads alone.
    const std::string line = std::string("textdice-roll: ").append(message).append("\n");
    // In this case the message lands in the answers right after its own answer, so a shared file
    // keeps that order.
    if (order_ == MessageOrder::AfterItsAnswer && form_ == AnswerForm::Plain) {
        answers_.Append(line);
    } else {
        messages_.append(line);
    }
}

void Roller::RollArgument(std::string_view text, std::size_t argument) {
    // This is false once a write has failed, and then the argument is dropped.
    if (!FlushWhenFull()) {
        return;
    }
    // The text up to the first byte that is not UTF-8, if any.
    const Utf8Checked checked = CheckUtf8(text);
    std::array<char16_t, SeedUnitCount> units{};
    const std::u16string_view first(units.data(), FirstUnits(text.substr(0, checked.valid), units));
    // A stop at a bad byte gives no first units, so Answer reports NotValidArgument instead of a
    // seed.
    const auto valid = checked.stopped ? std::nullopt : std::optional(first);
    if (form_ == AnswerForm::Json) {
        // The echo covers only the valid prefix; the NUL padding lets AppendJsonText read 16 bytes
        // past its end.
        const std::string padded = std::string(text).append(JsonTextSlack, '\0'); // room to read past it
        Echo({padded.data(), checked.valid}, true);
    }
    Answer(valid, "argument", argument, NotValidArgument);
    if (!valid && form_ == AnswerForm::Plain) {
        Report("argument " + std::to_string(argument) + ": " + std::string(NotValidArgument));
    }
}

void Roller::RollLines(ByteInput &in, InputEncoding encoding) {
    LineReader reader(std::move(encoding));
    std::array<char16_t, SeedUnitCount> first{}; // the line's first units, when it comes in pieces
    std::size_t kept = 0;
    std::size_t number = 1;
    for (;;) {
        // Next gives nothing when more bytes are needed, so the loop then flushes and reads.
        while (const auto piece = reader.Next()) {
            if (form_ == AnswerForm::Json) {
                Echo(piece->text, piece->ends);
            }
            // The line's first units, gathered from as many pieces as it takes.
            kept += FirstUnits(piece->text, std::span(first).subspan(kept));
            if (!piece->ends) {
                continue;
            }
            const std::u16string_view text(first.data(), std::exchange(kept, 0));
            if (!piece->valid || piece->holdsNul) [[unlikely]] {
                AnswerUnusualLine(*piece, text, number, reader.EncodingName());
            } else {
                Answer(text, "line", number, {});
            }
            ++number;
            if (!FlushWhenFull()) {
                return;
            }
        }
        // Answers are written before every read, so a terminal sees each answer at once.
        if (reader.Ended() || !Flush()) {
            break;
        }
        std::string whyNot;
        if (!reader.Read(in, whyNot)) {
            Fail(whyNot);
            return;
        }
    }
    Flush();
}

void Roller::AnswerUnusualLine(const LineReader::Piece &end, std::u16string_view first, std::size_t number,
                               std::string_view encoding) {
    std::string error;
    if (!end.valid) {
        error.append("not valid ").append(encoding);
        if (end.readsAsCp932) {
            error.append(" (it reads as CP932: --encoding CP932)");
        }
    }
    // An invalid line is answered with its error and no seed; a valid line that holds NULs is
    // still rolled, and only warned about.
    const std::optional<std::u16string_view> valid = end.valid ? std::optional(first) : std::nullopt;
    Answer(valid, "line", number, error);
    if (!end.valid && form_ == AnswerForm::Plain) {
        Report("line " + std::to_string(number) + ": " + error);
    }
    if (end.holdsNul) {
        Report("warning: line " + std::to_string(number) +
               " holds NUL bytes, read as UTF-8 text: name the encoding with --encoding if it is UTF-16 or "
               "UTF-32 without a byte order mark");
    }
}

bool Roller::FlushWhenFull() {
    // Flush runs only once either buffer reaches FlushSize; otherwise the result is true without
    // writing.
    return (answers_.Text().size() < FlushSize && messages_.size() < FlushSize) || Flush();
}

bool Roller::Flush() {
    if (failed_) {
        return false;
    }
    if (!answers_.Text().empty()) {
        // The answers are written before the messages, so Batched messages follow the answers they
        // concern.
        if (const std::error_code error = out_.Write(answers_.Text())) {
            Fail("cannot write the results: " + error.message());
            return false;
        }
        answers_.Clear();
    }
    if (!messages_.empty()) {
        static_cast<void>(err_.Write(messages_)); // nowhere is left to say that this failed
        messages_.clear();
    }
    return true;
}

void Roller::Fail(std::string_view message) {
    failed_ = true;
    worst_ = RollerOutcome::BadInput;
    // Gathered answers are dropped, and failed_ makes every later Flush return false.
    answers_.Clear();
    messages_.append("textdice-roll: ").append(message).push_back('\n');
    static_cast<void>(err_.Write(messages_));
    messages_.clear();
}

} // namespace textdice
