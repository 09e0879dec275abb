#include "cli/line_reader.h"

#include <algorithm>
#include <cstring>

namespace textdice {

std::optional<std::string_view> LineReader::Next() {
    spanning_.clear();
    bool started = false;
    for (;;) {
        const char *const start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        if (const auto *newline = static_cast<const char *>(std::memchr(start, '\n', available))) {
            const std::string_view rest(start, static_cast<std::size_t>(newline - start));
            begin_ += rest.size() + 1;
            if (!started) {
                return rest;
            }
            return spanning_.append(rest);
        }
        spanning_.append(start, available);
        started = started || available != 0;
        begin_ = end_ = 0;
        if (!Fill()) {
            return started ? std::optional<std::string_view>(spanning_) : std::nullopt;
        }
    }
}

bool LineReader::Fill() {
    if (ended_) {
        return false;
    }
    beforeRead_();
    std::streamsize ready = source_.in_avail();
    if (ready <= 0) {
        // Waits for at least one character, as a terminal gives them: a line at a time.
        if (std::streambuf::traits_type::eq_int_type(source_.sgetc(), std::streambuf::traits_type::eof())) {
            ended_ = true;
            return false;
        }
        ready = source_.in_avail();
    }
    const auto wanted =
        std::min(static_cast<std::streamsize>(buffer_.size()), std::max<std::streamsize>(ready, 1));
    end_ = static_cast<std::size_t>(source_.sgetn(buffer_.data(), wanted));
    if (end_ == 0) {
        ended_ = true;
    }
    return end_ != 0;
}

} // namespace textdice
