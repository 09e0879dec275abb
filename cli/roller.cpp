#include "roller.h"

#include "text_seed.h"

#include <istream>
#include <ostream>
#include <utf8.h>

namespace textdice {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

void AppendUtf8(std::u16string_view text, std::string &out) {
    utf8::unchecked::utf16to8(text.begin(), text.end(), std::back_inserter(out));
}

} // namespace

RollerOutcome Roller::Answer(std::string_view utf8Text, std::string &out) {
    RollerOutcome outcome = RollerOutcome::Rolled;
    if (!utf8::is_valid(utf8Text.begin(), utf8Text.end())) {
        outcome = RollerOutcome::BadInput;
    } else {
        text_.clear();
        utf8::unchecked::utf8to16(utf8Text.begin(), utf8Text.end(), std::back_inserter(text_));
        if (kind_) {
            const std::u16string line = RollRequest(text_, *kind_, random_);
            if (line == TooShortMessage) {
                outcome = RollerOutcome::TooShort;
            }
            AppendUtf8(line, out);
        } else if (const auto seed = SeedFromText(text_)) {
            out.append(std::to_string(*seed));
        } else {
            outcome = RollerOutcome::TooShort;
            AppendUtf8(TooShortMessage, out);
        }
    }
    worst_ = std::max(worst_, outcome);
    return outcome;
}

int Roller::RunTexts(std::span<const std::string> texts, std::ostream &out, std::ostream &err) {
    std::string line;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        line.clear();
        if (Answer(texts[i], line) == RollerOutcome::BadInput) {
            err << "textdice-roll: argument " << i + 1 << ": not valid UTF-8\n";
        }
        line.push_back('\n');
        out << line;
    }
    return ExitStatus();
}

int Roller::RunBatch(std::istream &in, std::ostream &out, std::ostream &err) {
    std::string input;
    std::string line;
    for (std::size_t number = 1; std::getline(in, input); ++number) {
        std::string_view text = input;
        if (number == 1 && text.starts_with(ByteOrderMark)) {
            text.remove_prefix(ByteOrderMark.size());
        }
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
        }
        line.clear();
        if (Answer(text, line) == RollerOutcome::BadInput) {
            err << "textdice-roll: line " << number << ": not valid UTF-8\n";
        }
        line.push_back('\n');
        out << line;
    }
    return ExitStatus();
}

} // namespace textdice
