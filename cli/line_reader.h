// Lines of a stream, split without the per-character cost of std::getline: the
// reader takes whatever the stream has ready (a buffer's worth from a file, one
// line from a terminal) and hands out views into it. It holds one buffer and the
// longest line, however many lines the input has.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace textdice {

class LineReader {
public:
    // beforeRead runs whenever the reader is about to read from the stream,
    // which may wait on it: the moment to write out what the lines so far have
    // produced, once a buffer rather than once a line.
    LineReader(std::streambuf &source, std::function<void()> beforeRead)
        : source_(source), beforeRead_(std::move(beforeRead)), buffer_(BufferSize) {}

    // The next line without its LF, valid until the next call; nothing at the
    // end of input. A last line without an LF is a line.
    std::optional<std::string_view> Next();

private:
    static constexpr std::size_t BufferSize = std::size_t{64} * 1024;

    // Reads what the stream has ready; false at the end of input.
    bool Fill();

    std::streambuf &source_;
    std::function<void()> beforeRead_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    std::string spanning_; // a line that runs past the end of the buffer
};

} // namespace textdice
