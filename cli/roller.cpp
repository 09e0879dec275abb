#include "cli/roller.h"

#include "cli/utf8.h"

#include <algorithm>
#include <charconv>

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
    JsonString message; // all of it prints as itself
    message.Append(tooShortLine_, TooShortMessage);
    if (form_ == AnswerForm::Plain) {
        tooShortLine_.push_back('\n');
    }
}

void Roller::MakeAnswer(TextSeed seed) {
    KeptAnswer &kept = kept_.at(static_cast<std::size_t>(seed - MinTextSeed));
    kept.offset = static_cast<std::uint32_t>(answerText_.size());
    const auto number = [this](int value) {
        std::array<char, 8> digits{};
        answerText_.append(digits.data(),
                           std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
    };
    const RollList *list = kind_ ? &rolls_.Of(seed, *kind_) : nullptr;
    if (form_ == AnswerForm::Json) {
        if (kind_) {
            answerText_.append(R"(, "kind": ")").append(InfoOf(*kind_).Caption).append("\"");
        }
        answerText_.append(", \"seed\": ");
        number(seed);
        if (list) {
            answerText_.append(", \"results\": [");
            for (std::size_t i = 0; i < list->size(); ++i) {
                answerText_.append(i == 0 ? "" : ", ");
                number((*list)[i]);
            }
            answerText_.append("]");
        }
        answerText_.append("}");
    } else if (list) {
        answerText_.append(RenderRollList(*list));
    } else {
        number(seed);
    }
    answerText_.push_back('\n');
    kept.size = static_cast<std::uint32_t>(answerText_.size() - kept.offset);
}

void Roller::Echo(std::u16string_view units) {
    if (units.empty()) {
        return;
    }
    OpenObject();
    if (carriageReturnWaits_) {
        echoed_.Append(answers_, u"\r");
    }
    carriageReturnWaits_ = units.back() == u'\r';
    echoed_.Append(answers_, units.substr(0, units.size() - (carriageReturnWaits_ ? 1 : 0)));
}

void Roller::OpenObject() {
    if (!echoing_) {
        answers_.append(R"({"text": ")");
        echoing_ = true;
    }
}

void Roller::AnswerInJson(std::optional<std::u16string_view> text, std::string_view where, std::size_t number,
                          std::string_view error) {
    OpenObject();
    echoed_.Finish(answers_);
    answers_.push_back('"');
    echoing_ = false;
    carriageReturnWaits_ = false;
    RollerOutcome outcome = RollerOutcome::BadInput;
    std::optional<TextSeed> seed;
    if (text) {
        seed = SeedFromText(*text);
        outcome = seed ? RollerOutcome::Rolled : RollerOutcome::TooShort;
    }
    if (seed) {
        answers_.append(AnswerWithSeed(*seed));
    } else {
        answers_.append(", \"").append(where).append("\": ").append(std::to_string(number));
        answers_.append(R"(, "error": ")").append(text ? tooShortLine_ : error).append("\"}\n");
    }
    worst_ = std::max(worst_, outcome);
}

void Roller::Answer(std::optional<std::u16string_view> text) {
    RollerOutcome outcome = RollerOutcome::Rolled;
    if (!text) {
        outcome = RollerOutcome::BadInput;
        answers_.push_back('\n');
    } else if (const auto seed = SeedFromText(*text)) {
        answers_.append(AnswerWithSeed(*seed));
    } else {
        outcome = RollerOutcome::TooShort;
        answers_.append(tooShortLine_);
    }
    worst_ = std::max(worst_, outcome);
}

void Roller::Report(std::string_view message) {
    // In one file, the message goes out with the answers, right after its own;
    // not amid JSON Lines, which a script reads alone.
    std::string &to =
        order_ == MessageOrder::AfterItsAnswer && form_ == AnswerForm::Plain ? answers_ : messages_;
    to.append("textdice-roll: ").append(message).push_back('\n');
}

void Roller::RollArgument(std::string_view text, std::size_t argument) {
    if (!FlushWhenFull()) {
        return;
    }
    // Its units up to the first byte that is not UTF-8, if any: a byte gives one unit at most.
    std::u16string units(text.size() + 1, u'\0');
    const Utf8Decoded decoded = DecodeUtf8(text, units);
    units.resize(decoded.written);
    const bool valid = decoded.read == text.size();
    if (form_ == AnswerForm::Json) {
        Echo(units);
        AnswerInJson(valid ? std::optional<std::u16string_view>(units) : std::nullopt, "argument", argument,
                     NotValidArgument);
        return;
    }
    Answer(valid ? std::optional<std::u16string_view>(units) : std::nullopt);
    if (!valid) {
        Report("argument " + std::to_string(argument) + ": " + std::string(NotValidArgument));
    }
}

void Roller::RollLines(ByteInput &in, InputEncoding encoding) {
    LineReader reader(std::move(encoding));
    const bool json = form_ == AnswerForm::Json;
    if (json) {
        reader.EchoTo([this](std::u16string_view units) { Echo(units); });
    }
    for (;;) {
        while (const auto line = reader.Next()) {
            if (line->text && !json && !reader.HoldsNul()) [[likely]] {
                Answer(line->text);
            } else {
                AnswerUnusualLine(*line, reader);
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

void Roller::AnswerUnusualLine(const LineReader::Line &line, const LineReader &reader) {
    std::string error;
    if (!line.text) {
        error.append("not valid ").append(reader.EncodingName());
        if (reader.ReadsAsCp932()) {
            error.append(" (it reads as CP932: --encoding CP932)");
        }
    }
    if (form_ == AnswerForm::Json) {
        AnswerInJson(line.text, "line", line.number, error);
    } else {
        Answer(line.text);
        if (!line.text) {
            Report("line " + std::to_string(line.number) + ": " + error);
        }
    }
    if (reader.HoldsNul()) {
        Report("warning: line " + std::to_string(line.number) +
               " holds NUL bytes, read as UTF-8 text: name the encoding with --encoding if it is UTF-16 or "
               "UTF-32 without a byte order mark");
    }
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
