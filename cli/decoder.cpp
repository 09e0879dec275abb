#include "cli/decoder.h"

#include "cli/shown.h"
#include "cli/utf8.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace textdice {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";
constexpr std::string_view Utf32LEMark{"\xFF\xFE\0\0", 4};
constexpr std::string_view Utf32BEMark{"\0\0\xFE\xFF", 4};

// The longest UTF-8 sequence: a shorter invalid stretch at the end of a piece
// may be a character that the next piece completes.
constexpr std::size_t LongestUtf8Sequence = 4;

class Utf8Decoder final : public ByteLineDecoder {
protected:
    Step Convert(std::span<const char> bytes, std::span<char> text) override {
        bytes = bytes.first(std::min(bytes.size(), text.size()));
        const Utf8Checked checked = CheckUtf8(bytes);
        std::memcpy(text.data(), bytes.data(), checked.valid);
        const std::size_t rest = bytes.size() - checked.valid;
        // Not valid; or a character that the next piece may complete.
        const bool invalid =
            checked.stopped &&
            (rest >= LongestUtf8Sequence || std::memchr(bytes.data() + checked.valid, '\n', rest) != nullptr);
        return {checked.valid, checked.valid, invalid};
    }
};

// UTF-16 in either byte order. Only the surrogates can be out of place, and a
// stray one never swallows the unit after it, so an LF always ends its line:
// decoding goes on right after it.
class Utf16Decoder final : public Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    Step Decode(std::span<const char> bytes, std::span<char> text) override {
        const std::size_t count = bytes.size() / 2;
        char *out = text.data();
        std::size_t i = 0;
        // Four bytes of room for each character, a pair's worth.
        for (; i < count && text.data() + text.size() - out >= 4; ++i) {
            const char16_t unit = UnitAt(bytes, i);
            char32_t code = unit;
            const auto written = static_cast<std::size_t>(out - text.data());
            if (IsLowSurrogate(unit)) {
                return {2 * (i + 1), written, true};
            }
            if (IsHighSurrogate(unit)) {
                if (i + 1 == count) {
                    break; // its pair, if any, is in the next piece
                }
                const char16_t low = UnitAt(bytes, i + 1);
                if (!IsLowSurrogate(low)) {
                    return {2 * (i + 1), written, true};
                }
                code = CodeOfPair(unit, low);
                ++i;
            }
            out = EncodeUtf8(out, code);
        }
        return {2 * i, static_cast<std::size_t>(out - text.data()), false};
    }

private:
    [[nodiscard]] char16_t UnitAt(std::span<const char> bytes, std::size_t i) const {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian_ ? static_cast<char16_t>(first << 8U | second)
                          : static_cast<char16_t>(second << 8U | first);
    }

    bool bigEndian_;
};

// Whether a fresh decoder reads the bytes CR LF as the units CR LF: lines
// are found at the byte LF, which UTF-32 for one rules out.
bool EndsLinesInLineFeed(Decoder &decoder) {
    constexpr std::string_view LineEnd = "\r\n";
    std::array<char, 16> text{};
    const Decoder::Step step = decoder.Decode(LineEnd, text);
    return !step.invalid && step.read == LineEnd.size() &&
           std::string_view(text.data(), step.written) == LineEnd;
}

// The system's converter for an encoding whose lines end in the byte LF.
std::unique_ptr<Decoder> OpenSystemDecoder(std::string_view name, std::string &whyNot) {
    auto decoder = OpenSystemConverter(name, whyNot);
    if (decoder != nullptr && !EndsLinesInLineFeed(*decoder)) {
        whyNot = NotEndingInLineFeed;
        return nullptr;
    }
    return decoder;
}

} // namespace

Decoder::Step ByteLineDecoder::Decode(std::span<const char> bytes, std::span<char> text) {
    const std::size_t passed = PassOver(bytes);
    if (passingOver_) {
        return {passed, 0, false};
    }
    Step step = Convert(bytes.subspan(passed), text);
    step.read += passed;
    if (step.invalid) {
        passingOver_ = true;
        step.invalidAt = step.read;
        // The invalid sequence's first byte; unless it is the LF, where the
        // line's end found a character unfinished, which still ends the line.
        step.read += step.read < bytes.size() && bytes[step.read] != '\n' ? 1 : 0;
        step.read += PassOver(bytes.subspan(step.read));
    }
    return step;
}

std::size_t ByteLineDecoder::PassOver(std::span<const char> bytes) {
    if (!passingOver_) {
        return 0;
    }
    const auto *newline = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
    if (newline == nullptr) {
        return bytes.size();
    }
    passingOver_ = false;
    return static_cast<std::size_t>(newline - bytes.data());
}

std::string FoldedEncodingName(std::string_view name) {
    std::string folded;
    for (const char c : name) {
        if (c != '-' && c != '_') {
            folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        }
    }
    return folded;
}

std::optional<InputEncoding> InputEncoding::FromName(std::string_view name, std::string &whyNot) {
    struct Known {
        std::string_view folded;
        Form form;
        // cppcheck-suppress unusedStructMember ; read through the entry that find_if returns
        std::string_view name;
    };
    // UCS-2 is read as UTF-16, of which it is the part without surrogates;
    // UNICODE is what Windows calls UTF-16, and code page 65001 is UTF-8.
    static constexpr std::array<Known, 12> Unicode{{
        {"UTF8", Form::Utf8, "UTF-8"},
        {"CP65001", Form::Utf8, "CP65001"},
        {"UTF16LE", Form::Utf16LE, "UTF-16LE"},
        {"UTF16BE", Form::Utf16BE, "UTF-16BE"},
        {"UTF16", Form::Utf16, "UTF-16"},
        {"UCS2LE", Form::Utf16LE, "UCS-2LE"},
        {"UCS2BE", Form::Utf16BE, "UCS-2BE"},
        {"UCS2", Form::Utf16, "UCS-2"},
        {"UNICODE", Form::Utf16, "UNICODE"},
        {"CSUNICODE", Form::Utf16, "CSUNICODE"},
        {"UNICODELITTLE", Form::Utf16LE, "UNICODELITTLE"},
        {"UNICODEBIG", Form::Utf16BE, "UNICODEBIG"},
    }};
    // iconv's names may end in //TRANSLIT, //IGNORE and the like, which mean
    // nothing when decoding; the encoding is the part before them. Without it
    // (or with only blanks) iconv would take the locale's encoding instead.
    const std::string_view charset = name.substr(0, name.find_first_of("/,"));
    if (charset.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos) {
        whyNot = "no encoding is named";
        return std::nullopt;
    }
    InputEncoding encoding;
    const std::string folded = FoldedEncodingName(charset);
    const auto *known = std::find_if(Unicode.begin(), Unicode.end(),
                                     [&folded](const Known &each) { return each.folded == folded; });
    if (known != Unicode.end()) {
        encoding.form_ = known->form;
        encoding.name_ = known->name;
        return encoding;
    }
    if (OpenSystemDecoder(name, whyNot) == nullptr) {
        return std::nullopt;
    }
    encoding.form_ = Form::System;
    encoding.systemName_ = name;
    encoding.name_ = Shown(name);
    return encoding;
}

std::unique_ptr<Decoder> InputEncoding::Open(std::string_view start, std::size_t &markSize,
                                             std::string &whyNot) {
    markSize = 0;
    const auto takeMark = [&](std::string_view mark) {
        if (start.starts_with(mark)) {
            markSize = mark.size();
            return true;
        }
        return false;
    };
    // Where a mark chooses, UTF-32's is looked for first: its little-endian
    // one begins as UTF-16LE's does.
    if ((form_ == Form::Detect || form_ == Form::Utf16) &&
        (start.starts_with(Utf32LEMark) || start.starts_with(Utf32BEMark))) {
        // Each system's own way to convert it: Windows has no iconv.
        whyNot = "standard input is UTF-32 (it begins with UTF-32's byte order mark); "
#ifdef _WIN32
                 "convert it to UTF-8 or UTF-16 first (Notepad's Save As offers both)";
#else
                 "convert it first: iconv -f UTF-32 -t UTF-8";
#endif
        return nullptr;
    }
    switch (form_) {
    case Form::Detect:
        if (takeMark(Utf16LEMark)) {
            name_ = "UTF-16LE";
            return std::make_unique<Utf16Decoder>(false);
        }
        if (takeMark(Utf16BEMark)) {
            name_ = "UTF-16BE";
            return std::make_unique<Utf16Decoder>(true);
        }
        takeMark(Utf8Mark);
        guessed_ = true;
        return std::make_unique<Utf8Decoder>();
    case Form::Utf8:
        takeMark(Utf8Mark);
        return std::make_unique<Utf8Decoder>();
    case Form::Utf16LE:
        takeMark(Utf16LEMark);
        return std::make_unique<Utf16Decoder>(false);
    case Form::Utf16BE:
        takeMark(Utf16BEMark);
        return std::make_unique<Utf16Decoder>(true);
    case Form::Utf16: // the mark's order, else big-endian as the Unicode standard says
        if (takeMark(Utf16LEMark)) {
            return std::make_unique<Utf16Decoder>(false);
        }
        takeMark(Utf16BEMark);
        return std::make_unique<Utf16Decoder>(true);
    case Form::System:
        break;
    }
    return OpenSystemDecoder(systemName_, whyNot);
}

} // namespace textdice
