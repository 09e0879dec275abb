// Standard input cut into lines, a piece at a time and in constant memory,
// keeping of each line only what decides its answer.
#pragma once

#include "cli/byte_stream.h"
#include "cli/decoder.h"
#include "engine/text_seed.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textdice {

class LineReader {
public:
    explicit LineReader(InputEncoding encoding);

    struct Line {
        std::size_t number = 0; // counted from 1
        // As much of the line as decides its answer; nothing when it is not valid.
        std::optional<std::u16string_view> text;
    };

    // The next line in what has been read: nothing when that holds no further
    // whole line (Read, then ask again). After the end of input, the last
    // line if it has no LF. The text lasts until the next call.
    std::optional<Line> Next();

    // Reads the next piece of in, or finds the end of input. False, with the
    // reason in whyNot, when the read fails or the input cannot be decoded.
    bool Read(ByteInput &in, std::string &whyNot);

    [[nodiscard]] bool Ended() const { return ended_; }

    // Hints about the line that Next gave last, for input whose encoding was
    // guessed, each given once a run: the line holds NUL bytes (UTF-16 or
    // UTF-32 without a mark, most likely); it is not valid UTF-8 but reads as
    // CP932.
    [[nodiscard]] bool HoldsNul() const { return finished_.HoldsNul(); }
    [[nodiscard]] bool ReadsAsCp932() const { return finished_.ReadsAsCp932(); }

    // Hands each line's units to echo as they are decoded, before Next gives
    // the line (whose final CR echo is given too): a caller that shows lines
    // whole does so in constant memory, however long they are. A line that is
    // not valid is echoed up to its first sequence that is not.
    void EchoTo(std::function<void(std::u16string_view)> echo) {
        echo_ = std::move(echo);
        watching_ = true;
    }

    // The encoding's name for messages (once input is read, the one its byte order mark chose).
    [[nodiscard]] const std::string &EncodingName() const { return encoding_.Name(); }

private:
    // What decides a line's answer, gathered as its units stream past: the first
    // units, and whether it ends in CR (which is dropped) and is valid. However
    // long the line, this is all that is kept of it.
    class LineText {
    public:
        void Add(std::u16string_view units);
        void MarkInvalid() { valid_ = false; }
        // Bytes of the line were read that gave no units (shift sequences).
        void MarkStarted() { started_ = true; }
        void MarkHoldsNul() { holdsNul_ = true; }
        void MarkReadsAsCp932() { readsAsCp932_ = true; }

        [[nodiscard]] bool Started() const { return count_ != 0 || !valid_ || started_; }
        [[nodiscard]] bool Valid() const { return valid_; }
        [[nodiscard]] bool HoldsNul() const { return holdsNul_; }
        [[nodiscard]] bool ReadsAsCp932() const { return readsAsCp932_; }
        // As much of the line, without its final CR, as decides the answer.
        [[nodiscard]] std::u16string_view Text() const;

    private:
        // One unit past the seed's, to tell a final CR from a fifth unit.
        std::array<char16_t, SeedUnitCount + 1> first_{};
        std::uint8_t count_ = 0; // units kept, at most first_.size(); the line may have many more
        bool endsInCarriageReturn_ = false;
        bool valid_ = true;
        bool started_ = false;
        bool holdsNul_ = false;
        bool readsAsCp932_ = false;
    };

    // Adds units to the line being read; Watch, when they are echoed or may
    // hold a NUL, off the usual path.
    void AddToLine(std::u16string_view units);
    void Watch(std::u16string_view units);
    // Whether the invalid bytes from bytes_[at] to the line's end read as CP932.
    [[nodiscard]] bool ReadsAsCp932(std::size_t at) const;

    // Decodes the next bytes read into units; false when none can be yet.
    bool Decode();
    Line Finish();

    InputEncoding encoding_;
    std::unique_ptr<Decoder> decoder_; // opened once the first bytes show any byte order mark
    std::vector<char> bytes_;
    std::size_t bytesAt_ = 0; // bytes_[bytesAt_, bytesEnd_) are read but not decoded
    std::size_t bytesEnd_ = 0;
    std::vector<char16_t> units_;
    std::size_t unitsAt_ = 0; // units_[unitsAt_, unitsEnd_) are decoded but not yet in a line
    std::size_t unitsEnd_ = 0;
    bool invalidAfterUnits_ = false;      // the units decoded end in an invalid sequence
    bool readsAsCp932AfterUnits_ = false; // ... which reads as CP932
    LineText line_;
    LineText finished_;
    std::size_t number_ = 1;
    bool ended_ = false;
    // The hints above: still to be looked for, and the piece read holds a NUL byte.
    bool lookForNul_ = true;
    bool lookForCp932_ = true;
    bool nulInPiece_ = false;
    std::size_t bytesBeforeThisRead_ = 0;
    std::function<void(std::u16string_view)> echo_;
    bool watching_ = false; // echo_ is set, or nulInPiece_
};

} // namespace textdice
