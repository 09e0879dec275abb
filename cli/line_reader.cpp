#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>

namespace textdice {

namespace {

// Input is read in pieces of this size: memory stays the same for any line
// length and line count.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;

} // namespace

void LineReader::LineText::Add(std::u16string_view units) {
    if (units.empty()) {
        return;
    }
    const std::size_t kept = std::min(units.size(), first_.size() - count_);
    std::copy_n(units.begin(), kept, first_.begin() + static_cast<std::ptrdiff_t>(count_));
    count_ = static_cast<std::uint8_t>(count_ + kept);
    endsInCarriageReturn_ = units.back() == u'\r';
}

std::u16string_view LineReader::LineText::Text() const {
    const std::size_t size = count_ - (endsInCarriageReturn_ ? 1 : 0);
    return {first_.data(), std::min(size, SeedUnitCount)};
}

LineReader::LineReader(InputEncoding encoding)
    : encoding_(std::move(encoding)), bytes_(PieceSize), units_(PieceSize) {}

std::optional<LineReader::Line> LineReader::Next() {
    do {
        const std::u16string_view units(units_.data() + unitsAt_, unitsEnd_ - unitsAt_);
        const std::size_t newline = units.find(u'\n');
        if (newline != std::u16string_view::npos) {
            AddToLine(units.substr(0, newline));
            unitsAt_ += newline + 1;
            return Finish();
        }
        AddToLine(units);
        unitsAt_ = unitsEnd_ = 0;
        if (invalidAfterUnits_) {
            line_.MarkInvalid();
            invalidAfterUnits_ = false;
            if (readsAsCp932AfterUnits_) {
                line_.MarkReadsAsCp932();
                readsAsCp932AfterUnits_ = false;
            }
        }
    } while (Decode());
    if (ended_ && bytesAt_ != bytesEnd_) {
        line_.MarkInvalid(); // a character that the input cuts short
        bytesAt_ = bytesEnd_;
    }
    if (ended_ && line_.Started()) {
        return Finish();
    }
    return std::nullopt;
}

void LineReader::AddToLine(std::u16string_view units) {
    line_.Add(units);
    if (watching_) [[unlikely]] {
        Watch(units);
    }
}

void LineReader::Watch(std::u16string_view units) {
    if (echo_ && line_.Valid()) { // up to the first sequence that is not valid
        echo_(units);
    }
    // Looked for only in a piece that holds a NUL byte: memchr's pace, not a unit's.
    if (nulInPiece_ && units.find(u'\0') != std::u16string_view::npos) {
        line_.MarkHoldsNul();
        lookForNul_ = nulInPiece_ = false;
        watching_ = static_cast<bool>(echo_);
    }
}

bool LineReader::ReadsAsCp932(std::size_t at) const {
    // The bytes that the UTF-8 decoder has surely seen when it finds one not
    // valid (a sequence's worth, or up to the LF), so that the answer does not
    // depend on how the input is cut: two characters of CP932.
    constexpr std::size_t Window = 4;
    std::string_view rest(bytes_.data() + at, std::min(bytesEnd_ - at, Window));
    rest = rest.substr(0, rest.find('\n'));
    std::string whyNot;
    const auto cp932 = OpenSystemConverter("CP932", whyNot);
    if (cp932 == nullptr) {
        return false;
    }
    std::vector<char16_t> units(rest.size() + 1);
    const Decoder::Step step = cp932->Decode(rest, units);
    return !step.invalid && rest.size() - step.read < 2;
}

LineReader::Line LineReader::Finish() {
    finished_ = line_;
    line_ = LineText();
    return {number_++, finished_.Valid() ? std::optional(finished_.Text()) : std::nullopt};
}

bool LineReader::Decode() {
    if (decoder_ == nullptr || bytesAt_ == bytesEnd_) {
        return false;
    }
    const Decoder::Step step =
        decoder_->Decode(std::span<const char>(bytes_).subspan(bytesAt_, bytesEnd_ - bytesAt_), units_);
    if (step.invalid && lookForCp932_ && encoding_.Guessed()) {
        lookForCp932_ = false;
        readsAsCp932AfterUnits_ = ReadsAsCp932(bytesAt_ + step.invalidAt);
    }
    bytesAt_ += step.read;
    unitsEnd_ = step.written;
    invalidAfterUnits_ = step.invalid;
    if (step.read != 0 && step.written == 0) {
        line_.MarkStarted();
    }
    return step.read != 0 || step.written != 0 || step.invalid;
}

bool LineReader::Read(ByteInput &in, std::string &whyNot) {
    // What is left is the start of a character that this read may end.
    const std::size_t held = bytesEnd_ - bytesAt_;
    std::memmove(bytes_.data(), bytes_.data() + bytesAt_, held);
    bytesAt_ = 0;
    bytesEnd_ = held;
    const ReadResult read = in.Read(std::span(bytes_).subspan(held));
    if (read.error) {
        whyNot = "cannot read standard input: " + read.error.message();
        return false;
    }
    bytesEnd_ += read.size;
    ended_ = read.size == 0;
    if (decoder_ == nullptr) {
        // A mark has no LF: a short first line on a terminal is answered at once.
        if (bytesEnd_ < InputEncoding::MarkSize && !ended_ &&
            std::memchr(bytes_.data(), '\n', bytesEnd_) == nullptr) {
            return true;
        }
        decoder_ = encoding_.Open(std::string_view(bytes_.data(), bytesEnd_), bytesAt_, whyNot);
        if (decoder_ == nullptr) {
            return false;
        }
    }
    // UTF-16 or UTF-32 without a mark shows its NUL bytes from the start:
    // they are looked for in the input's first piece's worth.
    lookForNul_ = lookForNul_ && encoding_.Guessed() && bytesBeforeThisRead_ < PieceSize;
    bytesBeforeThisRead_ += read.size;
    nulInPiece_ = lookForNul_ && std::memchr(bytes_.data() + bytesAt_, 0, bytesEnd_ - bytesAt_) != nullptr;
    watching_ = nulInPiece_ || static_cast<bool>(echo_);
    return true;
}

} // namespace textdice
