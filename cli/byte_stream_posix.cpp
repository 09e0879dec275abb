// The standard streams on POSIX systems: read(2) and write(2) as they are.
#include "cli/byte_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace textdice {

namespace {

// One call of read(2) or write(2) at most, well inside what any system takes.
constexpr std::size_t MaxTransfer = INT_MAX / 2;

} // namespace

FileInput::FileInput(int descriptor) : descriptor_(descriptor) {}

FileOutput::FileOutput(int descriptor) : descriptor_(descriptor) {}

ReadResult FileInput::Read(std::span<char> buffer) {
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer.data(), std::min(buffer.size(), MaxTransfer));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        if (errno != EINTR) {
            return {0, std::error_code(errno, std::generic_category())};
        }
    }
}

bool FileOutput::SameFileAs(const FileOutput &other) const {
    struct stat mine {};
    struct stat theirs {};
    return fstat(descriptor_, &mine) == 0 && fstat(other.descriptor_, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

std::error_code FileOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor_, bytes.data(), std::min(bytes.size(), MaxTransfer));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {errno, std::generic_category()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

} // namespace textdice
