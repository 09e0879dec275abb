// Legacy encodings through Windows' code pages (MultiByteToWideChar), which has
// no iconv: the charset names that the system knows (MLang's table, as in
// ISO-8859-1, Shift_JIS, EUC-JP), and CPnnnn for any code page it has.
#include "cli/decoder.h"

#include <windows.h>

#include <mlang.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace textdice {

namespace {

constexpr unsigned EucJpCodePage = 20932;
constexpr unsigned Gb18030CodePage = 54936;
// What MLang names EUC-JP: a code page that only MLang's own converter reads.
constexpr unsigned MLangEucJpCodePage = 51932;

// IMultiLanguage2's interface id, which mingw-w64's libraries leave out.
constexpr IID MultiLanguage2Id{0xdccfc164, 0x2b38, 0x11d2, {0xb7, 0xec, 0x00, 0xc0, 0x4f, 0x8f, 0x5d, 0x9a}};

// The code page of a charset name in the system's table (MLang's
// GetCharsetInfo: the names that mail and web pages label text with, and
// their aliases); 0 when the system does not know the name.
unsigned CodePageFromCharset(std::string_view name) {
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(),
                                         static_cast<int>(name.size()), nullptr, 0);
    if (size <= 0) {
        return 0;
    }
    BSTR charset = SysAllocStringLen(nullptr, static_cast<UINT>(size));
    if (charset == nullptr) {
        return 0;
    }
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), charset, size);
    unsigned codePage = 0;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMultiLanguage2 *table = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, MultiLanguage2Id,
                                   reinterpret_cast<void **>(&table)))) {
        MIMECSETINFO info{};
        if (SUCCEEDED(table->GetCharsetInfo(charset, &info))) {
            codePage = info.uiInternetEncoding;
        }
        table->Release();
    }
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    SysFreeString(charset);
    return codePage == MLangEucJpCodePage ? EucJpCodePage : codePage;
}

// Names of the Japanese encodings that iconv takes and that earlier versions
// took here, which the system's table may lack (Wine's lacks them all): kept,
// so that a script written for one system runs on the other.
unsigned CodePageFromJapaneseAlias(std::string_view folded) {
    constexpr unsigned ShiftJisCodePage = 932;
    constexpr std::array<std::string_view, 4> ShiftJisAliases{"SJIS", "MS932", "WINDOWS31J", "MSKANJI"};
    if (std::ranges::find(ShiftJisAliases, folded) != ShiftJisAliases.end()) {
        return ShiftJisCodePage;
    }
    return folded == "EUCJPMS" ? EucJpCodePage : 0;
}

// The code page for an encoding's name: CPnnnn, WINDOWS-nnnn or IBMnnn by
// number, any other name from the system's table or, failing that, one of
// the Japanese aliases; 0 when there is none.
unsigned CodePageFromName(std::string_view name) {
    const std::string folded = FoldedEncodingName(name);
    for (const std::string_view prefix : {"CP", "WINDOWS", "IBM"}) {
        if (folded.starts_with(prefix)) {
            const std::string_view digits = std::string_view(folded).substr(prefix.size());
            unsigned codePage = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), codePage);
            if (error == std::errc() && end == digits.data() + digits.size()) {
                return codePage;
            }
        }
    }
    const unsigned codePage = CodePageFromCharset(name);
    return codePage != 0 ? codePage : CodePageFromJapaneseAlias(folded);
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
        whyNot = "Windows knows no code page by that name (CPnnnn names code page nnnn)";
        return nullptr;
    }
    return std::make_unique<CodePageDecoder>(codePage);
}

} // namespace textdice
