// Legacy encodings through Windows' code pages (MultiByteToWideChar), which has
// no iconv: the charset names in common use (ISO-8859-1, Shift_JIS, EUC-JP...),
// and CPnnnn for any code page it has.
#include "cli/decoder.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace textdice {

namespace {

constexpr unsigned EucJpCodePage = 20932;
constexpr unsigned Gb18030CodePage = 54936;

// Charset names that text is labelled with (mail, web pages, iconv), folded
// as FoldedEncodingName folds them, with their Windows code page. Names that
// carry their number (CPnnnn, WINDOWS-nnnn, IBMnnn, ISO-8859-n) are read by
// number instead.
struct NamedCodePage {
    std::string_view folded; // the names, a blank apart
    // cppcheck-suppress unusedStructMember ; read through the entry that find_if returns
    unsigned codePage;
};
constexpr std::array<NamedCodePage, 10> NamedCodePages{{
    {"SHIFTJIS SJIS XSJIS MS932 WINDOWS31J MSKANJI CSSHIFTJIS", 932},
    {"EUCJP XEUCJP EUCJPMS CSEUCPKDFMTJAPANESE", EucJpCodePage},
    {"GB2312 GBK XGBK CSGB2312", 936},
    {"GB18030", Gb18030CodePage},
    {"BIG5 CSBIG5 BIG5HKSCS", 950},
    {"EUCKR KSC56011987 CSEUCKR UHC", 949},
    {"KOI8R", 20866},
    {"KOI8U", 21866},
    {"USASCII ASCII", 20127},
    {"LATIN1 L1 CSISOLATIN1", 28591},
}};

// The number after prefix in folded, when that is all that follows; 0 otherwise.
unsigned NumberAfter(std::string_view folded, std::string_view prefix) {
    if (!folded.starts_with(prefix)) {
        return 0;
    }
    const std::string_view digits = folded.substr(prefix.size());
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

// The code page for an encoding's name; 0 when there is none.
unsigned CodePageFromName(std::string_view name) {
    struct NumberedName {
        std::string_view prefix;
        // cppcheck-suppress unusedStructMember ; read through the entry that find_if returns
        unsigned firstCodePage; // the code page of number 0
    };
    constexpr std::array<NumberedName, 4> Numbered{
        {{"CP", 0}, {"WINDOWS", 0}, {"IBM", 0}, {"ISO8859", 28590}}};
    const std::string folded = FoldedEncodingName(name);
    const auto *numbered =
        std::find_if(Numbered.begin(), Numbered.end(),
                     [&folded](const NumberedName &each) { return NumberAfter(folded, each.prefix) != 0; });
    if (numbered != Numbered.end()) {
        return numbered->firstCodePage + NumberAfter(folded, numbered->prefix);
    }
    const std::string word = " " + folded + " ";
    const auto *named =
        std::find_if(NamedCodePages.begin(), NamedCodePages.end(), [&word](const NamedCodePage &each) {
            return (" " + std::string(each.folded) + " ").find(word) != std::string::npos;
        });
    return named != NamedCodePages.end() ? named->codePage : 0;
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
            const std::size_t size = CharacterSize(rest.subspan(whole, limit - whole));
            if (size == 0) {
                break; // the bytes that tell the character's size are in the next piece
            }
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
    // The size of the character that bytes begins with; 0 when bytes end
    // before they tell. IsDBCSLeadByteEx knows only one and two bytes.
    [[nodiscard]] std::size_t CharacterSize(std::span<const char> bytes) const {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (codePage_ == EucJpCodePage) { // JIS X 0212 takes three bytes, after SS3
            return lead == 0x8F ? 3 : (lead == 0x8E || lead >= 0xA1) ? 2 : 1;
        }
        if (codePage_ == Gb18030CodePage && lead >= 0x81 && lead <= 0xFE) {
            if (bytes.size() < 2) {
                return 0;
            }
            const auto second = static_cast<unsigned char>(bytes[1]);
            return second >= '0' && second <= '9' ? 4 : 2; // four bytes: a digit second
        }
        return IsDBCSLeadByteEx(codePage_, lead) ? 2 : 1;
    }

    unsigned codePage_;
};

} // namespace

std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot) {
    const unsigned codePage = CodePageFromName(name);
    if (codePage == 0 || IsValidCodePage(codePage) == 0) {
        whyNot = "no Windows code page has that name (CPnnnn names code page nnnn)";
        return nullptr;
    }
    return std::make_unique<CodePageDecoder>(codePage);
}

} // namespace textdice
