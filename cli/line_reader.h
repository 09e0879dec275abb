// Standard input as pieces of lines, in constant memory: bytes are read,
// decoded into UTF-8, and handed out as each line's text in order, whatever
// the line's length. The plain and the JSON answers read the same pieces.
#pragma once

#include "cli/byte_stream.h"
#include "cli/decoder.h"
#include "cli/json.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textdice {

class LineReader {
public:
    explicit LineReader(InputEncoding encoding);

    // A stretch of one line's text, whole characters in UTF-8; the line's
    // last piece ends it and tells what the whole line was. A CR that ends a
    // line is never in the text (one at the end of a piece waits for the next
    // piece to tell), and a line that is not valid gives its text only up to
    // its first bad sequence. JsonTextSlack bytes after the text can be read.
    struct Piece {
        std::string_view text;
        bool ends = false;
        bool valid = true;
        // Hints for input whose encoding was guessed, each given once a run:
        // the line holds NUL bytes (UTF-16 or UTF-32 without a mark, most
        // likely); it is not valid UTF-8 but reads as CP932.
        bool holdsNul = false;
        bool readsAsCp932 = false;
    };

    // The next piece read: nothing when there is none yet (Read, then ask
    // again). The text lasts until the next call.
    std::optional<Piece> Next();

    // Reads the next piece of in, or finds the end of input. False, with the
    // reason in whyNot, when the read fails or the input cannot be decoded.
    bool Read(ByteInput &in, std::string &whyNot);

    [[nodiscard]] bool Ended() const { return ended_; }

    // The encoding's name for messages (once input is read, the one its byte order mark chose).
    [[nodiscard]] const std::string &EncodingName() const { return encoding_.Name(); }

private:
    // Decodes the next bytes read into text; false when none can be yet.
    bool Decode();
    // The line's last piece, its state cleared for the next line.
    Piece End(std::string_view text);
    // Whether the invalid bytes from bytes_[at] to the line's end read as CP932.
    [[nodiscard]] bool ReadsAsCp932(std::size_t at) const;

    InputEncoding encoding_;
    std::unique_ptr<Decoder> decoder_; // opened once the first bytes show any byte order mark
    std::vector<char> bytes_;
    std::size_t bytesAt_ = 0; // bytes_[bytesAt_, bytesEnd_) are read but not decoded
    std::size_t bytesEnd_ = 0;
    std::vector<char> text_;
    std::size_t textAt_ = 0; // text_[textAt_, textEnd_) is decoded but not handed out
    std::size_t textEnd_ = 0;
    bool invalidAfterText_ = false; // the text decoded ends in an invalid sequence
    bool ended_ = false;
    Piece line_;               // the line being read: its state so far
    bool started_ = false;     // it has bytes, though maybe no text (shift sequences)
    bool returnWaits_ = false; // a CR ended its last piece
    // The hints: still to be looked for; the bytes read so far hold a NUL
    // where it is looked for (the input's first piece's worth); the invalid
    // bytes that the last decode stopped at read as CP932.
    bool lookForNul_ = true;
    bool lookForCp932_ = true;
    bool nulInPiece_ = false;
    bool cp932AfterText_ = false;
    std::size_t bytesRead_ = 0;
};

} // namespace textdice
