#include "cli/line_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace textdice {

namespace {

// Input is read in pieces of this size: memory stays the same for any line
// length and line count.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;

// A byte of input gives three bytes of UTF-8 at most (a kana of CP932's
// half-width forms), and the JSON echo reads past a piece's end.
constexpr std::size_t TextSize = 3 * PieceSize;

// A CR that turned out to be text, with room to read past it.
constexpr std::array<char, 1 + JsonTextSlack> Return{'\r'};

} // namespace

LineReader::LineReader(InputEncoding encoding)
    : encoding_(std::move(encoding)), bytes_(PieceSize), text_(TextSize + JsonTextSlack) {}

std::optional<LineReader::Piece> LineReader::Next() {
    while (textAt_ != textEnd_ || invalidAfterText_ || Decode()) {
        const char *const at = text_.data() + textAt_;
        const auto *newline = static_cast<const char *>(std::memchr(at, '\n', textEnd_ - textAt_));
        const bool ends = newline != nullptr;
        std::string_view text(at, ends ? static_cast<std::size_t>(newline - at) : textEnd_ - textAt_);
        if (returnWaits_ && !text.empty() && line_.valid) {
            returnWaits_ = false;
            return Piece{{Return.data(), 1}}; // not the line's end: the CR is text
        }
        textAt_ += text.size() + (ends ? 1 : 0);
        started_ = started_ || !text.empty();
        if (nulInPiece_ && text.find('\0') != std::string_view::npos) [[unlikely]] {
            line_.holdsNul = true;
            lookForNul_ = nulInPiece_ = false;
        }
        if (!line_.valid) {
            text = {}; // past its first bad sequence
        } else if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
            returnWaits_ = !ends;
        }
        if (ends) {
            return End(text);
        }
        if (invalidAfterText_) {
            invalidAfterText_ = false;
            line_.valid = false;
            line_.readsAsCp932 = std::exchange(cp932AfterText_, false);
        }
        if (!text.empty()) {
            return Piece{text};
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

LineReader::Piece LineReader::End(std::string_view text) {
    Piece end = std::exchange(line_, Piece{});
    end.text = text;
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
    std::vector<char> text(3 * rest.size() + 4);
    const Decoder::Step step = cp932->Decode(rest, text);
    return !step.invalid && rest.size() - step.read < 2;
}

bool LineReader::Decode() {
    if (decoder_ == nullptr || bytesAt_ == bytesEnd_) {
        return false;
    }
    const Decoder::Step step =
        decoder_->Decode(std::span<const char>(bytes_).subspan(bytesAt_, bytesEnd_ - bytesAt_),
                         std::span(text_).first(TextSize));
    if (step.invalid && lookForCp932_ && encoding_.Guessed()) {
        lookForCp932_ = false;
        cp932AfterText_ = ReadsAsCp932(bytesAt_ + step.invalidAt);
    }
    bytesAt_ += step.read;
    textAt_ = 0;
    textEnd_ = step.written;
    invalidAfterText_ = step.invalid;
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
