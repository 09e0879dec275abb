// The standard streams on Windows: binary, so that bytes pass unchanged (no
// CR LF for LF, no end of input at ^Z), through the C library's descriptors.
#include "cli/byte_stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib> // _doserrno

namespace textdice {

namespace {

// One call of _read or _write at most: the C library takes an unsigned count.
constexpr std::size_t MaxTransfer = INT_MAX / 2;

int Binary(int descriptor) {
    _setmode(descriptor, _O_BINARY);
    return descriptor;
}

HANDLE SystemHandle(int descriptor) {
    // The C library hands the descriptor's handle over as an integer.
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); // NOLINT(performance-no-int-to-ptr)
}

} // namespace

FileInput::FileInput(int descriptor) : descriptor_(Binary(descriptor)) {
    DWORD mode = 0;
    console_ = GetConsoleMode(SystemHandle(descriptor), &mode) != 0;
}

FileOutput::FileOutput(int descriptor) : descriptor_(Binary(descriptor)) {}

ReadResult FileInput::Read(std::span<char> buffer) {
    if (!console_) {
        return ReadOnce(buffer);
    }
    if (ended_) {
        return {};
    }
    ReadResult result = ReadOnce(buffer);
    const std::string_view read(buffer.data(), result.size);
    bool lineStart = atLineStart_;
    for (std::size_t start = 0; start < read.size();) {
        const std::size_t end = read.find('\n', start);
        const std::string_view line = read.substr(start, end == std::string_view::npos ? end : end - start);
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
    if (!read.empty()) {
        atLineStart_ = read.back() == '\n';
    }
    return result;
}

ReadResult FileInput::ReadOnce(std::span<char> buffer) const {
    for (;;) {
        const int count =
            ::_read(descriptor_, buffer.data(), static_cast<unsigned>(std::min(buffer.size(), MaxTransfer)));
        if (count >= 0) {
            return {static_cast<std::size_t>(count), {}};
        }
        if (errno != EINTR) {
            return {0, std::error_code(errno, std::generic_category())};
        }
    }
}

bool FileOutput::SameFileAs(const FileOutput &other) const {
    // cmd's 2>&1 hands both descriptors one file object, which Windows 10
    // compares; looked up where it lives, as mingw-w64's kernel32 lacks it.
    using CompareHandles = BOOL(WINAPI *)(HANDLE, HANDLE);
    const auto compare = reinterpret_cast<CompareHandles>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CompareObjectHandles")));
    return compare != nullptr && compare(SystemHandle(descriptor_), SystemHandle(other.descriptor_)) != 0;
}

std::error_code FileOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const int count =
            ::_write(descriptor_, bytes.data(), static_cast<unsigned>(std::min(bytes.size(), MaxTransfer)));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A pipe whose reader has gone: the C library calls it EINVAL.
            if (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_BROKEN_PIPE) {
                return std::make_error_code(std::errc::broken_pipe);
            }
            return {errno, std::generic_category()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

} // namespace textdice
