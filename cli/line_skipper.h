// After a sequence that is not valid, an encoding whose lines end in the byte
// LF cannot be read in step again before that LF; the line is bad anyway, so
// its decoder passes over the rest of it.
#pragma once

#include <cstring>
#include <span>

namespace textdice {

class LineSkipper {
public:
    void Start() { skipping_ = true; }

    // How many bytes at the front of bytes to pass over: up to the LF, or all
    // of them when the line goes on past them.
    std::size_t Skip(std::span<const char> bytes) {
        if (!skipping_) {
            return 0;
        }
        const auto *newline = static_cast<const char *>(std::memchr(bytes.data(), '\n', bytes.size()));
        if (newline == nullptr) {
            return bytes.size();
        }
        skipping_ = false;
        return static_cast<std::size_t>(newline - bytes.data());
    }

private:
    bool skipping_ = false;
};

} // namespace textdice
