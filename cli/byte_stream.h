// Standard input, output and error as the roller sees them: bytes, and the
// system's reason when a read or a write fails.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <system_error>

namespace textdice {

struct ReadResult {
    std::size_t size = 0; // 0 without an error: the end of input
    std::error_code error;
};

class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Reads what is ready, up to the buffer's size: a terminal gives a line at
    // a time, and the roller answers it before it asks again.
    virtual ReadResult Read(std::span<char> buffer) = 0;
};

class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // Writes all of bytes; the reason when that failed.
    virtual std::error_code Write(std::string_view bytes) = 0;
};

// An open file descriptor (0, 1 or 2), read and written without a buffer of
// its own: the roller gathers its output and writes it in large pieces. Bytes
// pass unchanged, also on Windows (no CR LF for LF, no end of input at ^Z).
//
// On Windows, input typed at a console ends at a line that is only Ctrl+Z,
// as in every Windows console program: the console hands over a line at a
// time, and the byte 0x1A arrives as itself because the stream is binary. A
// file or pipe keeps it as data.
class FileInput final : public ByteInput {
public:
    explicit FileInput(int descriptor);
    ReadResult Read(std::span<char> buffer) override;

private:
    int descriptor_;
#ifdef _WIN32
    ReadResult ReadOnce(std::span<char> buffer) const;

    bool console_ = false;
    bool atLineStart_ = true;
    bool ended_ = false;
#endif
};

class FileOutput final : public ByteOutput {
public:
    explicit FileOutput(int descriptor);
    std::error_code Write(std::string_view bytes) override;

    // Whether both write to one file, pipe or terminal (as after 2>&1): the
    // same device and inode, or on Windows the same file object.
    [[nodiscard]] bool SameFileAs(const FileOutput &other) const;

private:
    int descriptor_;
};

} // namespace textdice
