// Legacy encodings through Windows' code pages (MultiByteToWideChar), which has
// no iconv: the usual names of the Japanese encodings, and CPnnnn for any
// code page the system has.
#include "cli/decoder.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace textdice {

namespace {

constexpr unsigned ShiftJisCodePage = 932;
constexpr unsigned EucJpCodePage = 20932;

// The code page for a folded name; 0 when there is none.
unsigned CodePageFromName(std::string_view folded) {
    struct Alias {
        std::string_view folded;
        // cppcheck-suppress unusedStructMember ; read through the entry that ranges::find returns
        unsigned codePage;
    };
    static constexpr std::array<Alias, 7> Aliases{{
        {"SHIFTJIS", ShiftJisCodePage},
        {"SJIS", ShiftJisCodePage},
        {"MS932", ShiftJisCodePage},
        {"WINDOWS31J", ShiftJisCodePage},
        {"MSKANJI", ShiftJisCodePage},
        {"EUCJP", EucJpCodePage},
        {"EUCJPMS", EucJpCodePage},
    }};
    const auto *alias = std::ranges::find(Aliases, folded, &Alias::folded);
    if (alias != Aliases.end()) {
        return alias->codePage;
    }
    for (const std::string_view prefix : {"CP", "WINDOWS", "IBM"}) {
        if (folded.starts_with(prefix)) {
            const std::string_view digits = folded.substr(prefix.size());
            unsigned codePage = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
            return error == std::errc() && end == digits.data() + digits.size() ? codePage : 0;
        }
    }
    return 0;
}

// MultiByteToWideChar takes a character cut short as invalid, so it is given
// whole characters only, and one line at a time, so that a bad character is
// told in its own line.
class CodePageDecoder final : public ByteLineDecoder {
public:
    explicit CodePageDecoder(unsigned codePage) : codePage_(codePage) {}

protected:
    Step Convert(std::span<const char> rest, std::span<char16_t> units) override {
        const std::size_t limit = std::min(rest.size(), units.size());
        std::size_t whole = 0;
        bool brokenByLineEnd = false; // a lead byte whose character an LF cuts short
        while (whole < limit) {
            if (rest[whole] == '\n') {
                ++whole;
                break;
            }
            const std::size_t size = CharacterSize(static_cast<unsigned char>(rest[whole]));
            const std::size_t present = std::min(size, limit - whole);
            if (std::memchr(rest.data() + whole + 1, '\n', present - 1) != nullptr) {
                brokenByLineEnd = true;
                break;
            }
            if (present < size) {
                break; // the character ends in the next piece
            }
            whole += size;
        }
        Step step;
        if (whole != 0) {
            const int written = MultiByteToWideChar(
                codePage_, MB_ERR_INVALID_CHARS, rest.data(), static_cast<int>(whole),
                reinterpret_cast<wchar_t *>(units.data()), static_cast<int>(units.size()));
            if (written > 0) {
                step.read = whole;
                step.written = static_cast<std::size_t>(written);
                return step;
            }
        } else if (!brokenByLineEnd) {
            return step;
        }
        step.invalid = true; // somewhere in the line: it is passed over from its first byte
        return step;
    }

private:
    [[nodiscard]] std::size_t CharacterSize(unsigned char lead) const {
        if (codePage_ == EucJpCodePage) { // JIS X 0212 takes three bytes, after SS3
            return lead == 0x8F ? 3 : (lead == 0x8E || lead >= 0xA1) ? 2 : 1;
        }
        return IsDBCSLeadByteEx(codePage_, lead) ? 2 : 1;
    }

    unsigned codePage_;
};

} // namespace

std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot) {
    const unsigned codePage = CodePageFromName(FoldedEncodingName(name));
    if (codePage == 0 || IsValidCodePage(codePage) == 0) {
        whyNot = "Windows has no code page for it (use CP932, EUC-JP or CPnnnn)";
        return nullptr;
    }
    return std::make_unique<CodePageDecoder>(codePage);
}

} // namespace textdice
