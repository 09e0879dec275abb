#include "cli/roller.h"

#include "cli/line_reader.h"
#include "engine/text_seed.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <utf8.h>

namespace textdice {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Converted straight into the string's storage: a back_inserter costs more
// than a whole roll.
void AppendUtf8(std::u16string_view text, std::string &out) {
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size()); // a UTF-16 unit needs three bytes at most
    char *const end = utf8::unchecked::utf16to8(text.begin(), text.end(), out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// The text as UTF-16 in units, which grows to fit; nothing when the text is not
// valid UTF-8.
std::optional<std::u16string_view> ToUtf16(std::string_view utf8Text, std::vector<char16_t> &units) {
    if (units.size() < utf8Text.size()) {
        units.resize(utf8Text.size()); // a byte gives one unit at most
    }
    try {
        char16_t *const end = utf8::utf8to16(utf8Text.begin(), utf8Text.end(), units.data());
        return std::u16string_view(units.data(), static_cast<std::size_t>(end - units.data()));
    } catch (const utf8::exception &) {
        return std::nullopt;
    }
}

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

RollerOutcome Roller::Answer(std::string_view utf8Text, std::string &out) {
    const RollerOutcome outcome = AnswerText(utf8Text, out);
    worst_ = std::max(worst_, outcome);
    return outcome;
}

RollerOutcome Roller::AnswerText(std::string_view utf8Text, std::string &out) {
    const auto text = ToUtf16(utf8Text, units_);
    if (!text) {
        return RollerOutcome::BadInput;
    }
    if (!kind_) {
        const auto seed = SeedFromText(*text);
        if (!seed) {
            AppendUtf8(TooShortMessage, out);
            return RollerOutcome::TooShort;
        }
        out.append(std::to_string(*seed));
        return RollerOutcome::Rolled;
    }
    const auto list = RollText(*text, *kind_, random_);
    if (!list) {
        AppendUtf8(TooShortMessage, out);
        return RollerOutcome::TooShort;
    }
    out.append(RenderRollList(*list)); // ASCII, so already UTF-8
    return RollerOutcome::Rolled;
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
    std::string answers; // written out before each read of input, and at the end
    const auto writeAnswers = [&] {
        out.write(answers.data(), static_cast<std::streamsize>(answers.size())).flush();
        answers.clear();
    };
    LineReader reader(*in.rdbuf(), writeAnswers);
    for (std::size_t number = 1;; ++number) {
        auto text = reader.Next();
        if (!text) {
            break;
        }
        if (number == 1 && text->starts_with(ByteOrderMark)) {
            text->remove_prefix(ByteOrderMark.size());
        }
        if (text->ends_with('\r')) {
            text->remove_suffix(1);
        }
        if (Answer(*text, answers) == RollerOutcome::BadInput) {
            err << "textdice-roll: line " << number << ": not valid UTF-8\n";
        }
        answers.push_back('\n');
    }
    writeAnswers();
    return ExitStatus();
}

} // namespace textdice
