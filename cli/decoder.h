// Standard input's bytes turned into UTF-16 units, a piece at a time, in the
// encoding that --encoding names: the Unicode forms decoded here, any other
// name by the system's converter (iconv, or Windows' code pages).
#pragma once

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
        std::size_t written = 0; // units put at the front of the buffer
        bool invalid = false;    // the bytes read end in a sequence that is not valid
    };

    virtual ~Decoder() = default;

    // Decodes from the front of bytes into units until either runs out, or
    // just past a sequence that is not valid in the encoding. Bytes left unread
    // without an invalid sequence start a character that the next piece ends.
    // After an invalid sequence the decoder passes over what it cannot read in
    // step, never beyond the line's LF, which still ends the line.
    virtual Step Decode(std::span<const char> bytes, std::span<char16_t> units) = 0;

protected:
    Decoder() = default;
    Decoder(const Decoder &) = default;
    Decoder &operator=(const Decoder &) = default;
    Decoder(Decoder &&) = default;
    Decoder &operator=(Decoder &&) = default;
};

// An encoding's name without case, hyphens or underscores, for comparing
// names as people write them: "utf_16le" and "UTF-16LE" are both UTF16LE.
std::string FoldedEncodingName(std::string_view name);

// Whether a fresh decoder reads the bytes CR LF as the units CR LF: lines
// are found at the byte LF before decoding, which UTF-32 for one rules out.
bool EndsLinesInLineFeed(Decoder &decoder);

// The system's converter for an encoding whose lines end in the byte LF
// (CP932, EUC-JP and other ASCII-compatible encodings); nothing, with the
// reason in whyNot, when the system does not know the name or the encoding
// writes LF otherwise.
std::unique_ptr<Decoder> OpenSystemDecoder(std::string_view name, std::string &whyNot);

// How standard input is to be read, settled from --encoding before any input:
// one of the Unicode forms, or the system's converter for any other name.
class InputEncoding {
public:
    // No --encoding: UTF-8, or UTF-16 when the input starts with its byte order mark.
    InputEncoding() = default;

    // The encoding that name stands for; nothing, with the reason in whyNot,
    // when there is none.
    static std::optional<InputEncoding> FromName(std::string_view name, std::string &whyNot);

    // The longest byte order mark: Open wants this many bytes of input, or all of it.
    static constexpr std::size_t MarkSize = 3;

    // The decoder for input that begins with start; markSize gets the length of
    // the byte order mark that start begins with, which is no text. Without
    // --encoding, the name becomes the form that the mark chose.
    std::unique_ptr<Decoder> Open(std::string_view start, std::size_t &markSize);

    // The name that messages give, as the user would write it.
    [[nodiscard]] const std::string &Name() const { return name_; }

private:
    enum class Form : std::uint8_t { Detect, Utf8, Utf16LE, Utf16BE, Utf16, System };

    Form form_ = Form::Detect;
    std::string name_ = "UTF-8";
};

} // namespace textdice
