#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace textdice {

namespace {

// Input is read in pieces of this size: memory stays the same for any line
// length and line count.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;

} // namespace

LineReader::LineReader(InputEncoding encoding)
    : encoding_(std::move(encoding)), bytes_(PieceSize), units_(PieceSize) {}

std::optional<LineReader::Piece> LineReader::Next() {
    while (unitsAt_ != unitsEnd_ || invalidAfterUnits_ || Decode()) {
        std::u16string_view units(units_.data() + unitsAt_, unitsEnd_ - unitsAt_);
        const std::size_t newline = units.find(u'\n');
        const bool ends = newline != std::u16string_view::npos;
        units = units.substr(0, newline);
        if (returnWaits_ && !units.empty() && line_.valid) {
            returnWaits_ = false;
            return Piece{u"\r"}; // not the line's end: the CR is text
        }
        unitsAt_ += units.size() + (ends ? 1 : 0);
        started_ = started_ || !units.empty();
        if (nulInPiece_ && units.find(u'\0') != std::u16string_view::npos) [[unlikely]] {
            line_.holdsNul = true;
            lookForNul_ = nulInPiece_ = false;
        }
        if (!line_.valid) {
            units = {}; // past its first bad sequence
        } else if (!units.empty() && units.back() == u'\r') {
            units.remove_suffix(1);
            returnWaits_ = !ends;
        }
        if (ends) {
            return End(units);
        }
        if (invalidAfterUnits_) {
            invalidAfterUnits_ = false;
            line_.valid = false;
            line_.readsAsCp932 = std::exchange(cp932AfterUnits_, false);
        }
        if (!units.empty()) {
            return Piece{units};
        }
    }
    if (ended_ && bytesAt_ != bytesEnd_) {
        line_.valid = false; // a character that the input cuts short
        bytesAt_ = bytesEnd_;
    }
    if (ended_ && (started_ || !line_.valid)) {
        return End({});
    }
    return std::nullopt;
}

LineReader::Piece LineReader::End(std::u16string_view units) {
    Piece end = std::exchange(line_, Piece{});
    end.units = units;
    end.ends = true;
    started_ = returnWaits_ = false;
    return end;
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

bool LineReader::Decode() {
    if (decoder_ == nullptr || bytesAt_ == bytesEnd_) {
        return false;
    }
    const Decoder::Step step =
        decoder_->Decode(std::span<const char>(bytes_).subspan(bytesAt_, bytesEnd_ - bytesAt_), units_);
    if (step.invalid && lookForCp932_ && encoding_.Guessed()) {
        lookForCp932_ = false;
        cp932AfterUnits_ = ReadsAsCp932(bytesAt_ + step.invalidAt);
    }
    bytesAt_ += step.read;
    unitsAt_ = 0;
    unitsEnd_ = step.written;
    invalidAfterUnits_ = step.invalid;
    started_ = started_ || step.read != 0;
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
    lookForNul_ = lookForNul_ && encoding_.Guessed() && bytesRead_ < PieceSize;
    bytesRead_ += read.size;
    nulInPiece_ = lookForNul_ && std::memchr(bytes_.data() + bytesAt_, 0, bytesEnd_ - bytesAt_) != nullptr;
    return true;
}

} // namespace textdice
