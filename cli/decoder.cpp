#include "cli/decoder.h"

#include "cli/line_skipper.h"

#include <utf8.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace textdice {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LEMark = "\xFF\xFE";
constexpr std::string_view Utf16BEMark = "\xFE\xFF";

// The longest UTF-8 sequence: a shorter invalid stretch at the end of a piece
// may be a character that the next piece completes.
constexpr std::size_t LongestUtf8Sequence = 4;

class Utf8Decoder final : public Decoder {
public:
    Step Decode(std::span<const char> bytes, std::span<char16_t> units) override {
        const std::size_t skipped = skipper_.Skip(bytes);
        // A byte never gives more than one unit, so the units always have room.
        const auto piece = bytes.subspan(skipped, std::min(bytes.size() - skipped, units.size()));
        const char *const begin = piece.data();
        const char *const end = begin + piece.size();
        const char *const invalid = utf8::find_invalid(begin, end);
        char16_t *const written = utf8::unchecked::utf8to16(begin, invalid, units.data());
        Step step{static_cast<std::size_t>(invalid - bytes.data()),
                  static_cast<std::size_t>(written - units.data())};
        const auto rest = static_cast<std::size_t>(end - invalid);
        if (rest == 0 || (rest < LongestUtf8Sequence && std::memchr(invalid, '\n', rest) == nullptr)) {
            return step; // all read, or a character that may go on past the piece
        }
        skipper_.Start();
        step.read += 1 + skipper_.Skip(bytes.subspan(step.read + 1));
        step.invalid = true;
        return step;
    }

private:
    LineSkipper skipper_;
};

// A surrogate pair is a high unit then a low unit; alone, either is not valid.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-16 in either byte order. Only the surrogates can be out of place, and a
// stray one never swallows the unit after it, so an LF always ends its line.
class Utf16Decoder final : public Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

    Step Decode(std::span<const char> bytes, std::span<char16_t> units) override {
        const std::size_t count = std::min(bytes.size() / 2, units.size());
        std::size_t i = 0;
        for (; i < count; ++i) {
            const char16_t unit = UnitAt(bytes, i);
            if (IsLowSurrogate(unit)) {
                return {2 * (i + 1), i, true};
            }
            if (IsHighSurrogate(unit)) {
                if (i + 1 == count) {
                    break; // its pair, if any, is in the next piece
                }
                if (!IsLowSurrogate(UnitAt(bytes, i + 1))) {
                    return {2 * (i + 1), i, true};
                }
                units[i] = unit;
                ++i;
            }
            units[i] = UnitAt(bytes, i);
        }
        return {2 * i, i, false};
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

} // namespace

std::string FoldedEncodingName(std::string_view name) {
    std::string folded;
    for (const char c : name) {
        if (c != '-' && c != '_') {
            folded.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        }
    }
    return folded;
}

bool EndsLinesInLineFeed(Decoder &decoder) {
    constexpr std::string_view LineEnd = "\r\n";
    std::array<char16_t, 4> units{};
    const Decoder::Step step = decoder.Decode(LineEnd, units);
    return !step.invalid && step.read == LineEnd.size() &&
           std::u16string_view(units.data(), step.written) == u"\r\n";
}

std::optional<InputEncoding> InputEncoding::FromName(std::string_view name, std::string &whyNot) {
    struct Known {
        std::string_view folded;
        Form form;
        // cppcheck-suppress unusedStructMember ; read through the entry that ranges::find returns
        std::string_view name;
    };
    static constexpr std::array<Known, 4> Unicode{{
        {"UTF8", Form::Utf8, "UTF-8"},
        {"UTF16LE", Form::Utf16LE, "UTF-16LE"},
        {"UTF16BE", Form::Utf16BE, "UTF-16BE"},
        {"UTF16", Form::Utf16, "UTF-16"},
    }};
    InputEncoding encoding;
    const std::string folded = FoldedEncodingName(name);
    const auto *known = std::ranges::find(Unicode, std::string_view(folded), &Known::folded);
    if (known != Unicode.end()) {
        encoding.form_ = known->form;
        encoding.name_ = known->name;
        return encoding;
    }
    if (OpenSystemDecoder(name, whyNot) == nullptr) {
        return std::nullopt;
    }
    encoding.form_ = Form::System;
    encoding.name_ = name;
    return encoding;
}

std::unique_ptr<Decoder> InputEncoding::Open(std::string_view start, std::size_t &markSize) {
    markSize = 0;
    const auto takeMark = [&](std::string_view mark) {
        if (start.starts_with(mark)) {
            markSize = mark.size();
            return true;
        }
        return false;
    };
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
    std::string whyNot;
    return OpenSystemDecoder(name_, whyNot);
}

} // namespace textdice
