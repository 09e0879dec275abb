#include "cli/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textdice {

namespace {

// One call of read(2) or write(2); Windows' C library takes an unsigned count.
constexpr std::size_t MaxTransfer = INT_MAX / 2;

int Binary(int descriptor) {
#ifdef _WIN32
    _setmode(descriptor, _O_BINARY);
#endif
    return descriptor;
}

long ReadOnce(int descriptor, char *data, std::size_t size) {
#ifdef _WIN32
    return ::_read(descriptor, data, static_cast<unsigned>(std::min(size, MaxTransfer)));
#else
    return ::read(descriptor, data, std::min(size, MaxTransfer));
#endif
}

long WriteOnce(int descriptor, const char *data, std::size_t size) {
#ifdef _WIN32
    return ::_write(descriptor, data, static_cast<unsigned>(std::min(size, MaxTransfer)));
#else
    return ::write(descriptor, data, std::min(size, MaxTransfer));
#endif
}

} // namespace

FileInput::FileInput(int descriptor) : descriptor_(Binary(descriptor)) {}

FileOutput::FileOutput(int descriptor) : descriptor_(Binary(descriptor)) {}

ReadResult FileInput::Read(std::span<char> buffer) {
    for (;;) {
        const long count = ReadOnce(descriptor_, buffer.data(), buffer.size());
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        if (errno != EINTR) {
            return {0, std::error_code(errno, std::generic_category())};
        }
    }
}

bool FileOutput::SameFileAs(const FileOutput &other) const {
#ifdef _WIN32
    static_cast<void>(other);
    return false;
#else
    struct stat mine {};
    struct stat theirs {};
    return fstat(descriptor_, &mine) == 0 && fstat(other.descriptor_, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
#endif
}

std::error_code FileOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const long count = WriteOnce(descriptor_, bytes.data(), bytes.size());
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
