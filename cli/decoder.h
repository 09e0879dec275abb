// Standard input's bytes turned into UTF-8, a piece at a time, from the
// encoding that --encoding names: the Unicode forms decoded here, any other
// name by the system's converter (iconv, or Windows' code pages).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textdice {

class Decoder {
public:
    struct Step {
        std::size_t read = 0;    // bytes taken from the front of the piece
        std::size_t written = 0; // bytes of UTF-8 put at the front of text, whole characters
        bool invalid = false;    // the bytes read end in a sequence that is not valid
        // Where that sequence starts: the byte-line decoders tell.
        std::size_t invalidAt = 0;
    };

    virtual ~Decoder() = default;

    // Decodes from the front of bytes into text until either runs out, or
    // just past a sequence that is not valid in the encoding. Bytes left unread
    // without an invalid sequence start a character that the next piece ends.
    // After an invalid sequence the decoder passes over what it cannot read in
    // step, never beyond the line's LF, which still ends the line.
    virtual Step Decode(std::span<const char> bytes, std::span<char> text) = 0;
};

// A decoder for an encoding whose lines end in the byte LF (UTF-8, CP932,
// EUC-JP and the like). After a sequence that is not valid it cannot find the
// next character's start before that LF; the line is bad anyway, so it passes
// over the rest of it, and the encodings only convert.
class ByteLineDecoder : public Decoder {
public:
    Step Decode(std::span<const char> bytes, std::span<char> text) final;

protected:
    // Converts from the front of bytes until either runs out, or up to a
    // sequence that is not valid: then invalid is set and read is where that
    // sequence starts (or the LF, when the line ends inside a character),
    // with any shift state reset.
    virtual Step Convert(std::span<const char> bytes, std::span<char> text) = 0;

private:
    // How many bytes at the front of bytes to pass over: up to the LF, or all
    // of them when the line goes on past them.
    std::size_t PassOver(std::span<const char> bytes);

    bool passingOver_ = false;
};

// The encodings that --help names and the shell completions offer, as
// people write them; --encoding takes any name the system knows besides.
inline constexpr std::array<std::string_view, 9> OfferedEncodings{
    "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-16", "UCS-2LE", "UCS-2BE", "CP932", "SHIFT_JIS", "EUC-JP"};

// An encoding's name without case, hyphens or underscores, for comparing
// names as people write them: "utf_16le" and "UTF-16LE" are both UTF16LE.
std::string FoldedEncodingName(std::string_view name);

// Why an encoding whose lines do not end in the byte LF, UTF-32's, is refused.
inline constexpr std::string_view NotEndingInLineFeed =
    "not supported: its lines do not end in the byte LF (convert the input to UTF-8 first)";

// The system's converter for name (iconv, or Windows' code pages); nothing,
// with the reason in whyNot, when the system does not know the name. Whether
// its lines end in the byte LF is for the caller to check.
std::unique_ptr<ByteLineDecoder> OpenSystemConverter(std::string_view name, std::string &whyNot);

// How standard input is to be read, settled from --encoding before any input:
// one of the Unicode forms, or the system's converter for any other name.
class InputEncoding {
public:
    // No --encoding: UTF-8, or UTF-16 when the input starts with its byte order mark.
    InputEncoding() = default;

    // The encoding that name stands for; nothing, with the reason in whyNot,
    // when there is none.
    static std::optional<InputEncoding> FromName(std::string_view name, std::string &whyNot);

    // The longest byte order mark (UTF-32's): Open wants this many bytes of
    // input, or all of it.
    static constexpr std::size_t MarkSize = 4;

    // The decoder for input that begins with start; markSize gets the length of
    // the byte order mark that start begins with, which is no text. Without
    // --encoding, the name becomes the form that the mark chose. Nothing, with
    // the reason in whyNot, for input that cannot be read (UTF-32's mark).
    std::unique_ptr<Decoder> Open(std::string_view start, std::size_t &markSize, std::string &whyNot);

    // The name that messages give, as the user would write it, with anything
    // that could move a terminal about escaped.
    [[nodiscard]] const std::string &Name() const { return name_; }

    // Whether Open chose UTF-8 only because nothing was named and no mark
    // said otherwise: the user may not know what the input is.
    [[nodiscard]] bool Guessed() const { return guessed_; }

private:
    enum class Form : std::uint8_t { Detect, Utf8, Utf16LE, Utf16BE, Utf16, System };

    Form form_ = Form::Detect;
    std::string name_ = "UTF-8";
    std::string systemName_; // the system converter's name, as given
    bool guessed_ = false;
};

} // namespace textdice
