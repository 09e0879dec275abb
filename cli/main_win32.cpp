// textdice-roll.exe's entry, in place of main.cpp's main. Windows hands the
// arguments over as UTF-16; the command takes them in UTF-8, as on Linux, so
// no ANSI code page is involved. The standard streams are binary (FileInput,
// FileOutput). On a console, UTF-8 is the code page for the run, and a line
// of Ctrl+Z ends the input (FileInput).
#include "cli/command_line.h"
#include "cli/utf8.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An argument in UTF-8. A lone surrogate, which UTF-8 cannot hold, keeps its
// place as the three bytes that UTF-8's pattern gives it: the roller reads the
// argument up to there and reports it as not valid UTF-16.
std::string Utf8FromArgument(const wchar_t *argument) {
    std::string utf8;
    for (const wchar_t *unit = argument; *unit != 0; ++unit) {
        char32_t code = *unit;
        if (textdice::IsHighSurrogate(unit[0]) && textdice::IsLowSurrogate(unit[1])) {
            code = textdice::CodeOfPair(unit[0], unit[1]);
            ++unit;
        }
        textdice::AppendUtf8(utf8, code);
    }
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
    const int status = textdice::RunOnStandardStreams(arguments);
    if (before.Attached()) {
        before.Restore();
    }
    return status;
}
