/*
 * Wraps standard descriptors as byte streams that retry interrupted calls and cap each transfer at
 * MaxTransfer. On Windows each descriptor is switched to binary when it is wrapped, and console
 * input is scanned for a line holding only Ctrl+Z, after which that reader reports end of input.
 * SameFileAs compares Windows file objects through a function looked up at run time, and elsewhere
 * compares device and inode. Write loops until every byte is out, turning Windows' broken-pipe
 * codes into broken_pipe.
 */
#include "cli/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#ifdef _WIN32
#include <cstdlib> // _doserrno
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace textdice {

namespace {

// One call of read(2) or write(2); Windows' C library takes an unsigned count.
constexpr std::size_t MaxTransfer = INT_MAX / 2;

// Returns the descriptor so that the constructors can switch the mode inside their member
// initialiser.
int Binary(int descriptor) {
#ifdef _WIN32
    _setmode(descriptor, _O_BINARY);
#endif
    return descriptor;
}

#ifdef _WIN32
HANDLE SystemHandle(int descriptor) {
    // The C library hands the descriptor's handle over as an integer.
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); // NOLINT(performance-no-int-to-ptr)
}
#endif

// A buffer larger than MaxTransfer gets a short read, which callers already treat as "what is
// ready".
long ReadSome(int descriptor, char *data, std::size_t size) {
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

FileInput::FileInput(int descriptor) : descriptor_(Binary(descriptor)) {
#ifdef _WIN32
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, so files and pipes skip the Ctrl+Z scan
    // and keep 0x1A as data.
    console_ = GetConsoleMode(SystemHandle(descriptor), &mode) != 0;
#endif
}

FileOutput::FileOutput(int descriptor) : descriptor_(Binary(descriptor)) {}

ReadResult FileInput::Read(std::span<char> buffer) {
#ifdef _WIN32
    if (console_) {
        // Once a Ctrl+Z line was seen, every later call reports end of input (size 0, no error)
        // without reading.
        if (ended_) {
            return {};
        }
        ReadResult result = ReadOnce(buffer);
        const std::string_view read(buffer.data(), result.size);
        // Carried over from the previous read, so a Ctrl+Z at the start of this read counts only
        // if the last read ended with LF.
        bool lineStart = atLineStart_;
        for (std::size_t start = 0; start < read.size();) {
            const std::size_t end = read.find('\n', start);
            const std::string_view line =
                read.substr(start, end == std::string_view::npos ? end : end - start);
            // For a read of "ab\n\x1A\r\n": the line "ab" does not match, start moves to 3,
            // "\x1A\r" matches, and size becomes 3, so "ab\n" is returned and input ends.
            if (lineStart && (line == "\x1A" || line == "\x1A\r")) {
                ended_ = true;
                result.size = start; // the lines before it, if any
                return result;
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
            lineStart = true;
        }
        // An empty read leaves the flag as it was; a read ending mid-line keeps its continuation
        // from counting as a line start.
        if (!read.empty()) {
            atLineStart_ = read.back() == '\n';
        }
        return result;
    }
#endif
    return ReadOnce(buffer);
}

// Retries on EINTR; any other failure gives size 0 with the errno as a generic error code.
ReadResult FileInput::ReadOnce(std::span<char> buffer) const {
    for (;;) {
        const long count = ReadSome(descriptor_, buffer.data(), buffer.size());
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
    // cmd's 2>&1 hands both descriptors one file object, which Windows 10
    // compares; looked up where it lives, as mingw-w64's kernel32 lacks it.
    using CompareHandles = BOOL(WINAPI *)(HANDLE, HANDLE);
    const auto compare = reinterpret_cast<CompareHandles>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles")));
    // When the lookup fails, the two outputs count as different files.
    return compare != nullptr && compare(SystemHandle(descriptor_), SystemHandle(other.descriptor_)) != 0;
#else
    struct stat mine {};
    struct stat theirs {};
    // Both fstat calls must succeed; a failure on either side means "not the same".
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
#ifdef _WIN32
            // A pipe whose reader has gone: the C library calls it EINVAL.
            if (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE) {
                return std::make_error_code(std::errc::broken_pipe);
            }
#endif
            return {errno, std::generic_category()};
        }
        // Partial writes advance the view: 10 bytes with 4 written leaves 6 for the next pass.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

} // namespace textdice
