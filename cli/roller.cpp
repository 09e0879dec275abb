#include "cli/roller.h"

#include "cli/line_reader.h"

#include <utf8.h>

#include <algorithm>
#include <charconv>

namespace textdice {

namespace {

// Output is written once it has grown to about a read's size.
constexpr std::size_t FlushSize = std::size_t{64} * 1024;

} // namespace

Roller::Roller(std::optional<DiceKind> kind, ByteOutput &out, ByteOutput &err, MessageOrder order)
    : kind_(kind), out_(out), err_(err), order_(order) {
    utf8::utf16to8(TooShortMessage.begin(), TooShortMessage.end(), std::back_inserter(tooShortLine_));
    tooShortLine_.push_back('\n');
}

std::string_view Roller::AnswerWithSeed(TextSeed seed, std::u16string_view text) {
    KeptAnswer &kept = kept_.at(static_cast<std::size_t>(seed - MinTextSeed));
    if (kept.size == 0) {
        kept.offset = static_cast<std::uint32_t>(answerText_.size());
        if (!kind_) {
            std::array<char, 8> digits{};
            answerText_.append(digits.data(),
                               std::to_chars(digits.data(), digits.data() + digits.size(), seed).ptr);
        } else if (const auto list = RollText(text, *kind_, random_)) {
            answerText_.append(RenderRollList(*list));
        }
        answerText_.push_back('\n');
        kept.size = static_cast<std::uint32_t>(answerText_.size() - kept.offset);
    }
    return std::string_view(answerText_).substr(kept.offset, kept.size);
}

void Roller::Answer(std::optional<std::u16string_view> text) {
    RollerOutcome outcome = RollerOutcome::Rolled;
    if (!text) {
        outcome = RollerOutcome::BadInput;
        answers_.push_back('\n');
    } else if (const auto seed = SeedFromText(*text)) {
        answers_.append(AnswerWithSeed(*seed, *text));
    } else {
        outcome = RollerOutcome::TooShort;
        answers_.append(tooShortLine_);
    }
    worst_ = std::max(worst_, outcome);
}

void Roller::Report(std::string_view message) {
    // In one file, the message goes out with the answers, right after its own.
    std::string &to = order_ == MessageOrder::AfterItsAnswer ? answers_ : messages_;
    to.append("textdice-roll: ").append(message).push_back('\n');
}

void Roller::RollArgument(std::string_view text, std::size_t argument) {
    if (!FlushWhenFull()) {
        return;
    }
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    if (utf8::find_invalid(begin, end) != end) {
        Answer(std::nullopt);
        Report("argument " + std::to_string(argument) + ": not valid UTF-8");
        return;
    }
    // Only the first units decide; a character gives at most two.
    std::array<char16_t, 2 * SeedUnitCount> units{};
    std::size_t count = 0;
    for (const char *it = begin; it != end && count < SeedUnitCount;) {
        const char *const character = it;
        utf8::unchecked::next(it);
        count = static_cast<std::size_t>(utf8::unchecked::utf8to16(character, it, units.data() + count) -
                                         units.data());
    }
    Answer(std::u16string_view(units.data(), count));
}

void Roller::RollLines(ByteInput &in, InputEncoding encoding) {
    LineReader reader(std::move(encoding));
    for (;;) {
        while (const auto line = reader.Next()) {
            Answer(line->text);
            const std::string where = "line " + std::to_string(line->number);
            if (!line->text) {
                Report(where + ": not valid " + reader.EncodingName() +
                       (line->readsAsCp932 ? " (it reads as CP932: --encoding CP932)" : ""));
            }
            if (line->holdsNul) {
                Report("warning: " + where +
                       " holds NUL bytes, read as UTF-8 text: name the encoding with --encoding if it is "
                       "UTF-16 or UTF-32 without a byte order mark");
            }
            if (!FlushWhenFull()) {
                return;
            }
        }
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

bool Roller::FlushWhenFull() {
    return (answers_.size() < FlushSize && messages_.size() < FlushSize) || Flush();
}

bool Roller::Flush() {
    if (failed_) {
        return false;
    }
    if (!answers_.empty()) {
        if (const std::error_code error = out_.Write(answers_)) {
            Fail("cannot write the results: " + error.message());
            return false;
        }
        answers_.clear();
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
    answers_.clear();
    messages_.append("textdice-roll: ").append(message).push_back('\n');
    static_cast<void>(err_.Write(messages_));
    messages_.clear();
}

} // namespace textdice
