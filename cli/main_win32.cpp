// textdice-roll.exe's entry, in place of main.cpp's main. Windows hands the
// arguments over as UTF-16; the command takes them in UTF-8, as on Linux, so
// no ANSI code page is involved. The standard streams are binary (FileInput,
// FileOutput). On a console, UTF-8 is the code page for the run, and a line
// of Ctrl+Z ends the input.
#include "cli/byte_stream.h"
#include "cli/command_line.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// An argument in UTF-8. A lone surrogate has no UTF-8 form: it becomes a byte
// that no UTF-8 text holds, so the command reports the argument as bad input,
// as it reports an invalid argument on Linux.
std::string Utf8FromArgument(const wchar_t *argument) {
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return "\xFF";
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, argument, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back(); // the terminating NUL
    return utf8;
}

// The console's code pages, as they were before the run.
struct ConsoleCodePages {
    UINT Input = GetConsoleCP();
    UINT Output = GetConsoleOutputCP();

    // Both are 0 when the process has no console (its streams are files or pipes).
    [[nodiscard]] bool Attached() const { return Input != 0 && Output != 0; }
    void Restore() const {
        SetConsoleCP(Input);
        SetConsoleOutputCP(Output);
    }
};

// The code pages to put back when Ctrl+C or Ctrl+Break ends the run early.
// The handler is given no context, so they wait here.
const ConsoleCodePages &SavedCodePages() {
    static const ConsoleCodePages saved;
    return saved;
}

BOOL WINAPI RestoreOnInterrupt(DWORD /*event*/) {
    SavedCodePages().Restore();
    return FALSE; // and let the default handler end the program
}

// Standard input typed at a console: a line that is only Ctrl+Z ends the
// input, as in every Windows console program. The console hands over a line
// at a time; the byte 0x1A arrives as itself because the stream is binary, and
// a file or pipe keeps it as data.
class ConsoleInput final : public textdice::ByteInput {
public:
    explicit ConsoleInput(textdice::ByteInput &console) : console_(console) {}

    textdice::ReadResult Read(std::span<char> buffer) override {
        if (ended_) {
            return {};
        }
        textdice::ReadResult result = console_.Read(buffer);
        const std::string_view read(buffer.data(), result.size);
        bool lineStart = atLineStart_;
        for (std::size_t start = 0; start < read.size();) {
            const std::size_t end = read.find('\n', start);
            std::string_view line = read.substr(start, end == std::string_view::npos ? end : end - start);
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

private:
    textdice::ByteInput &console_;
    bool atLineStart_ = true;
    bool ended_ = false;
};

bool InputIsConsole() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// RunOnStandardStreams, with the console's end of input.
int RunOnStandardStreams(std::span<const std::string> arguments) {
    try {
        textdice::FileInput file(0);
        ConsoleInput console(file);
        textdice::FileOutput out(1);
        textdice::FileOutput err(2);
        textdice::ByteInput *in = &file;
        if (InputIsConsole()) {
            in = &console;
        }
        return textdice::RunCommandLine(arguments, *in, out, err);
    } catch (const std::bad_alloc &) {
        textdice::FileOutput(2).Write("textdice-roll: out of memory\n");
        return 2;
    }
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    std::vector<std::string> arguments;
    std::transform(argv + std::min(argc, 1), argv + argc, std::back_inserter(arguments), Utf8FromArgument);

    const ConsoleCodePages &before = SavedCodePages();
    if (before.Attached()) {
        SetConsoleCtrlHandler(RestoreOnInterrupt, TRUE);
        SetConsoleCP(CP_UTF8);
        SetConsoleOutputCP(CP_UTF8);
    }
    const int status = RunOnStandardStreams(arguments);
    if (before.Attached()) {
        before.Restore();
    }
    return status;
}
