// Legacy encodings through Windows' code pages (MultiByteToWideChar), which has
// no iconv: the charset names in common use (ISO-8859-1, Shift_JIS, EUC-JP,
// ISO-2022-JP, UTF-7...), and CPnnnn for any code page it has.
#include "cli/decoder.h"
#include "cli/utf8.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textdice {

namespace {

constexpr unsigned EucJpCodePage = 20932;
constexpr unsigned Gb18030CodePage = 54936;
constexpr unsigned Utf7CodePage = 65000;
constexpr unsigned Utf32CodePage = 12000; // UTF-32LE's number, which only .NET converts

// Charset names that text is labelled with (mail, web pages, iconv), folded
// as FoldedEncodingName folds them, with their Windows code page. Names that
// carry their number (CPnnnn, WINDOWS-nnnn, IBMnnn, ISO-8859-n) are read by
// number instead.
struct NamedCodePage {
    std::string_view folded; // the names, a blank apart
    // cppcheck-suppress unusedStructMember ; read through the entry that find_if returns
    unsigned codePage;
};
constexpr std::array<NamedCodePage, 14> NamedCodePages{{
    {"SHIFTJIS SJIS XSJIS MS932 WINDOWS31J MSKANJI CSSHIFTJIS", 932},
    {"EUCJP XEUCJP EUCJPMS CSEUCPKDFMTJAPANESE", EucJpCodePage},
    {"ISO2022JP", 50220},
    {"CSISO2022JP", 50221},
    {"GB2312 GBK XGBK CSGB2312", 936},
    {"GB18030", Gb18030CodePage},
    {"BIG5 CSBIG5 BIG5HKSCS", 950},
    {"EUCKR KSC56011987 CSEUCKR UHC", 949},
    {"KOI8R", 20866},
    {"KOI8U", 21866},
    {"USASCII ASCII", 20127},
    {"LATIN1 L1 CSISOLATIN1", 28591},
    {"UTF7 UNICODE11UTF7 CSUNICODE11UTF7", Utf7CodePage},
    {"UTF32 UTF32LE UTF32BE UCS4 UCS4LE UCS4BE", Utf32CodePage},
}};

// The units that MultiByteToWideChar gave, as UTF-8 at the front of text;
// nothing when they hold a lone surrogate (UTF-7 can spell one), which no
// text holds. Text has room for three bytes a unit.
std::optional<std::size_t> Utf8FromUnits(std::wstring_view units, std::span<char> text) {
    if (units.empty()) {
        return 0;
    }
    const int written =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, units.data(), static_cast<int>(units.size()),
                            text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return written > 0 ? std::optional(static_cast<std::size_t>(written)) : std::nullopt;
}

// ISO-2022's escape sequences and shifts, and UTF-7's base64 runs, set a
// state that lasts through the line.
bool KeepsAState(unsigned codePage) {
    return (codePage >= 50220 && codePage <= 50229) || codePage == Utf7CodePage;
}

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
    Step Convert(std::span<const char> rest, std::span<char> text) override {
        // A byte gives one unit at most, and a unit three bytes of UTF-8.
        const std::size_t limit = std::min(rest.size(), text.size() / 3);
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
            // The symbol and ISCII code pages refuse the flag.
            const bool flagless = codePage_ == 42 || (codePage_ >= 57002 && codePage_ <= 57011);
            units_.resize(whole);
            const int converted =
                MultiByteToWideChar(codePage_, flagless ? 0 : MB_ERR_INVALID_CHARS, rest.data(),
                                    static_cast<int>(whole), units_.data(), static_cast<int>(whole));
            const auto written =
                converted > 0 ? Utf8FromUnits({units_.data(), static_cast<std::size_t>(converted)}, text)
                              : std::nullopt;
            if (written) {
                step.read = whole;
                step.written = *written;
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
    std::wstring units_;
};

// MultiByteToWideChar forgets a shift state between calls, and takes no
// MB_ERR_INVALID_CHARS for these code pages: what they cannot read, the
// system replaces. A line is converted as far as it has come, to a whole
// character; the bytes that set the state it stops in go before the rest of
// the line, and the units that they give again are dropped. An LF ends the
// line in any state, and the next starts afresh, as with iconv.
class ShiftingDecoder final : public ByteLineDecoder {
public:
    explicit ShiftingDecoder(unsigned codePage) : codePage_(codePage) {}

protected:
    Step Convert(std::span<const char> rest, std::span<char> text) override {
        // A byte gives one unit at most, beyond those of the state, and a
        // unit three bytes of UTF-8; one byte is kept for the LF.
        const std::string_view bytes(rest.data(), std::min(rest.size(), (text.size() - 1) / 3));
        const std::size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
        input_ = state_;
        const std::size_t repeated = repeated_;
        const std::size_t whole = codePage_ == Utf7CodePage ? ScanUtf7(bytes.substr(0, lineEnd))
                                                            : ScanIso2022(bytes.substr(0, lineEnd));
        input_.append(bytes.substr(0, whole));
        Step step{whole, 0};
        if (!input_.empty()) {
            converted_.resize(input_.size());
            // Without flags it fails on nothing that a line holds; shifts alone give no units.
            const int written =
                std::max(MultiByteToWideChar(codePage_, 0, input_.data(), static_cast<int>(input_.size()),
                                             converted_.data(), static_cast<int>(converted_.size())),
                         0);
            const std::wstring_view converted(converted_.data(), static_cast<std::size_t>(written));
            std::wstring units = std::exchange(waiting_, {});
            units.append(converted.substr(std::min(repeated, converted.size())));
            // A pair's high unit waits for its low one, which the line's next piece brings.
            if (lineEnd == bytes.size() && !units.empty() && IsHighSurrogate(units.back())) {
                waiting_ = units.back();
                units.pop_back();
            }
            const auto utf8 = Utf8FromUnits(units, text);
            if (!utf8) {
                Reset();
                return {0, 0, true};
            }
            step.written = *utf8;
        }
        if (lineEnd < bytes.size()) {
            if (whole < lineEnd) { // a character that the LF cuts short
                step.invalid = true;
            } else {
                text[step.written++] = '\n';
                ++step.read;
            }
            Reset();
        }
        return step;
    }

private:
    void Reset() {
        designated_ = {};
        shiftedOut_ = false;
        run_.reset();
        state_.clear();
        repeated_ = 0;
        waiting_.clear();
    }

    // The bytes of a line to convert, all of them: UTF-7's state is whether a
    // base64 run is open and its characters since the last whole group of
    // eight (three units), which give those units again after a '+'.
    std::size_t ScanUtf7(std::string_view line) {
        constexpr std::string_view Base64 =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        constexpr std::size_t Group = 8;
        for (const char byte : line) {
            if (!run_) {
                run_ = byte == '+' ? std::optional(std::string()) : std::nullopt;
            } else if (Base64.find(byte) != std::string_view::npos) {
                if (run_->size() == Group) {
                    run_->clear();
                }
                run_->push_back(byte);
            } else {
                run_.reset(); // the byte ends the run ('-' is taken up)
            }
        }
        state_ = run_ ? "+" + *run_ : "";
        repeated_ = run_ ? run_->size() * 6 / 16 : 0;
        return line.size();
    }

    // The bytes of a line up to a whole character: ISO-2022's state is the
    // last designation of each of G0 to G3, and whether SO shifted to G1.
    std::size_t ScanIso2022(std::string_view line) {
        constexpr char Escape = '\x1B';
        constexpr char ShiftOut = '\x0E';
        constexpr char ShiftIn = '\x0F';
        constexpr std::string_view Intermediates = " !\"#$%&'()*+,-./";
        std::size_t whole = 0;
        bool half = false; // after the first byte of a two-byte character
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char byte = line[i];
            half = !half && byte > ' ' && byte < '\x7F' &&
                   designated_.at(shiftedOut_ ? 1 : 0).find('$') != std::string::npos;
            if (byte == Escape) {
                const std::size_t final = line.find_first_not_of(Intermediates, i + 1);
                if (final == std::string_view::npos) {
                    break; // the sequence ends in the next piece
                }
                // ESC $ B and the like designate G0; else the last intermediate tells.
                const std::string_view between = line.substr(i + 1, final - i - 1);
                const std::size_t set =
                    between == "$"
                        ? 0
                        : std::string_view("()*+,-./").find(between.empty() ? ' ' : between.back());
                if (set != std::string_view::npos) {
                    designated_.at(set % designated_.size()) = line.substr(i, final + 1 - i);
                }
                i = final;
            } else if (byte == ShiftOut || byte == ShiftIn) {
                shiftedOut_ = byte == ShiftOut;
            }
            whole = half ? whole : i + 1;
        }
        state_.clear();
        for (const std::string &designation : designated_) {
            state_.append(designation);
        }
        state_.append(shiftedOut_ ? 1 : 0, ShiftOut);
        return whole;
    }

    unsigned codePage_;
    std::string input_; // the state, then the bytes to convert
    std::wstring converted_;
    std::wstring waiting_;     // a high surrogate that ended the line's last piece
    std::string state_;        // the bytes that set the state where the line has come to
    std::size_t repeated_ = 0; // the units that they give
    std::array<std::string, 4> designated_;
    bool shiftedOut_ = false;
    std::optional<std::string> run_; // UTF-7's open base64 run
};

} // namespace

std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot) {
    const unsigned codePage = CodePageFromName(name);
    if (codePage == Utf32CodePage) {
        whyNot = NotEndingInLineFeed;
        return nullptr;
    }
    if (codePage == 0 || IsValidCodePage(codePage) == 0) {
        const bool known =
            std::any_of(NamedCodePages.begin(), NamedCodePages.end(),
                        [codePage](const NamedCodePage &each) { return each.codePage == codePage; });
        whyNot = known ? "this system lacks that encoding (code page " + std::to_string(codePage) +
                             " is not installed)"
                       : "no Windows code page has that name (CPnnnn names code page nnnn)";
        return nullptr;
    }
    if (KeepsAState(codePage)) {
        return std::make_unique<ShiftingDecoder>(codePage);
    }
    return std::make_unique<CodePageDecoder>(codePage);
}

} // namespace textdice
