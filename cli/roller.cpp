#include "cli/roller.h"

#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace textdice {

namespace {

// Input is read in pieces of this size, and output written once it has grown
// to about as much: memory stays the same for any line length and line count.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<DiceKind> DiceKindFromName(std::string_view name) {
    const auto *info = std::ranges::find_if(
        DiceKinds, [name](const DiceKindInfo &kind) { return EqualsIgnoringCase(kind.Caption, name); });
    return info != DiceKinds.end() ? std::optional(info->Kind) : std::nullopt;
}

void LineText::Add(std::u16string_view units) {
    if (units.empty()) {
        return;
    }
    const std::size_t kept = std::min(units.size(), first_.size() - count_);
    std::copy_n(units.begin(), kept, first_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ += kept;
    endsInCarriageReturn_ = units.back() == u'\r';
}

std::u16string_view LineText::Text() const {
    const std::size_t size = count_ - (endsInCarriageReturn_ ? 1 : 0);
    return {first_.data(), std::min(size, SeedUnitCount)};
}

Roller::Roller(std::optional<DiceKind> kind, ByteOutput &out, ByteOutput &err)
    : kind_(kind), out_(out), err_(err) {
    utf8::utf16to8(TooShortMessage.begin(), TooShortMessage.end(), std::back_inserter(tooShortMessage_));
}

void Roller::Answer(std::optional<std::u16string_view> text) {
    RollerOutcome outcome = RollerOutcome::Rolled;
    if (!text) {
        outcome = RollerOutcome::BadInput;
    } else if (!kind_) {
        if (const auto seed = SeedFromText(*text)) {
            std::array<char, 8> digits{};
            auto *const end = std::to_chars(digits.begin(), digits.end(), *seed).ptr;
            answers_.append(digits.data(), end);
        } else {
            outcome = RollerOutcome::TooShort;
        }
    } else if (const auto list = RollText(*text, *kind_, random_)) {
        answers_.append(RenderRollList(*list));
    } else {
        outcome = RollerOutcome::TooShort;
    }
    if (outcome == RollerOutcome::TooShort) {
        answers_.append(tooShortMessage_);
    }
    answers_.push_back('\n');
    worst_ = std::max(worst_, outcome);
}

void Roller::RollTexts(std::span<const std::string> texts, std::size_t firstArgument) {
    for (std::size_t i = 0; i < texts.size() && FlushWhenFull(); ++i) {
        const char *const begin = texts[i].data();
        const char *const end = begin + texts[i].size();
        if (utf8::find_invalid(begin, end) != end) {
            Answer(std::nullopt);
            messages_.append("textdice-roll: argument ")
                .append(std::to_string(firstArgument + i))
                .append(": not valid UTF-8\n");
            continue;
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
    Flush();
}

void Roller::FinishLine(LineText &line, std::size_t number, const InputEncoding &encoding) {
    Answer(line.Valid() ? std::optional(line.Text()) : std::nullopt);
    if (!line.Valid()) {
        messages_.append("textdice-roll: line ")
            .append(std::to_string(number))
            .append(": not valid ")
            .append(encoding.Name())
            .push_back('\n');
    }
    line = LineText();
    FlushWhenFull();
}

bool Roller::FlushWhenFull() {
    return (answers_.size() < PieceSize && messages_.size() < PieceSize) || Flush();
}

void Roller::RollLines(ByteInput &in, InputEncoding encoding) {
    std::vector<char> bytes(PieceSize);
    std::vector<char16_t> units(PieceSize);
    std::unique_ptr<Decoder> decoder; // chosen once the first bytes show any byte order mark
    std::size_t held = 0;             // bytes at the front of bytes: a character that the next read ends
    LineText line;
    std::size_t number = 1;
    while (Flush()) {
        const ReadResult read = in.Read(std::span(bytes).subspan(held));
        if (read.error) {
            Fail("cannot read standard input: " + read.error.message());
            return;
        }
        const bool ended = read.size == 0;
        const std::size_t size = held + read.size;
        std::size_t position = 0;
        if (!decoder) {
            // A mark has no LF: a short first line on a terminal is answered at once.
            if (size < InputEncoding::MarkSize && !ended &&
                std::memchr(bytes.data(), '\n', size) == nullptr) {
                held = size;
                continue;
            }
            decoder = encoding.Open(std::string_view(bytes.data(), size), position);
        }
        while (position < size && !failed_) {
            const Decoder::Step step =
                decoder->Decode(std::span<const char>(bytes).subspan(position, size - position), units);
            position += step.read;
            std::u16string_view decoded(units.data(), step.written);
            for (auto newline = decoded.find(u'\n'); newline != std::u16string_view::npos;
                 newline = decoded.find(u'\n')) {
                line.Add(decoded.substr(0, newline));
                FinishLine(line, number++, encoding);
                decoded.remove_prefix(newline + 1);
            }
            line.Add(decoded);
            if (step.invalid) {
                line.MarkInvalid();
            } else if (step.read == 0 && step.written == 0) {
                break; // the rest is the start of a character
            }
        }
        if (failed_) {
            return;
        }
        held = size - position;
        if (ended) {
            if (held != 0) {
                line.MarkInvalid(); // a character that the input cuts short
            }
            if (line.Started()) {
                FinishLine(line, number, encoding);
            }
            break;
        }
        std::memmove(bytes.data(), bytes.data() + position, held);
    }
    Flush();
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
