// textdice-roll.exe where it differs from Linux: a line of Ctrl+Z typed at a
// console ends the input, encoding names map to Windows' code pages, and the
// arguments and a closed pipe come as Windows has them.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace textdice {
namespace {

constexpr std::string_view Abcde1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5\n";

// Standard input from a string, handed out a piece of at most pieceSize at a time.
class TextInput final : public ByteInput {
public:
    explicit TextInput(std::string text, std::size_t pieceSize = std::string::npos)
        : text_(std::move(text)), pieceSize_(pieceSize) {}
    ReadResult Read(std::span<char> buffer) override {
        const std::size_t size = std::min({buffer.size(), pieceSize_, text_.size() - at_});
        std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(at_), size, buffer.begin());
        at_ += size;
        return {size, {}};
    }

private:
    std::string text_;
    std::size_t pieceSize_;
    std::size_t at_ = 0;
};

class TextOutput final : public ByteOutput {
public:
    std::error_code Write(std::string_view bytes) override {
        text.append(bytes);
        return {};
    }
    std::string text;
};

// Names as users write them, as iconv takes them too, each with a text of
// five characters in that encoding and its seed.
TEST(WindowsEncodings, CharsetNamesMapToCodePages) {
    struct Case {
        std::string name;
        std::string input;
        std::string seed;
    };
    const std::vector<Case> cases{
        {"ISO-8859-1", "\xE9\xE9\xE9\xE9\xE9\n", "165\n"}, // é, U+00E9
        {"iso-8859-1", "\xE9\xE9\xE9\xE9\xE9\n", "165\n"},
        {"ISO_8859-15", "\xA4\xA4\xA4\xA4\xA4\n", "320\n"}, // €, U+20AC
        {"latin1", "\xE9\xE9\xE9\xE9\xE9\n", "165\n"},
        {"windows-1252", "\x80\x80\x80\x80\x80\n", "320\n"},                  // €, U+20AC
        {"koi8-r", "\xC1\xC1\xC1\xC1\xC1\n", "360\n"},                        // а, U+0430
        {"Shift_JIS", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n", "290\n"}, // あいうえお
        {"EUC-JP", "\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA\n", "290\n"},
        {"euc-jp", "\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA\n", "290\n"},
        // A code page by number, in each of its spellings.
        {"CP28591", "\xE9\xE9\xE9\xE9\xE9\n", "165\n"},
        {"cp932", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n", "290\n"},
        {"IBM437", "\x82\x82\x82\x82\x82\n", "165\n"}, // é
        // The other Japanese names that iconv takes.
        {"SJIS", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n", "290\n"},
        {"MS932", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n", "290\n"},
        {"Windows-31J", "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n", "290\n"},
        {"eucJP-ms", "\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA\n", "290\n"},
        {"UTF-7", "+MEIwRDBGMEgwSg-\n", "290\n"},
        {"unicode-1-1-utf-7", "+MEIwRDBGMEgwSg-\n", "290\n"},
    };
    for (const Case &c : cases) {
        TextInput in(c.input);
        TextOutput out;
        TextOutput err;
        const std::vector<std::string> arguments{"--encoding", c.name, "--seed"};
        EXPECT_EQ(RunCommandLine(arguments, in, out, err), 0) << c.name << ": " << err.text;
        EXPECT_EQ(out.text, c.seed) << c.name;
    }
}

// A character of three or four bytes that the 64 KiB read cuts, at each byte
// of it: held back for the next read, not taken for a whole one and refused.
struct LongCharacter {
    std::string encoding;
    std::string character;
};

void ExpectWholeAcrossTheRead(const std::vector<LongCharacter> &cases) {
    constexpr std::size_t Read = std::size_t{64} * 1024;
    for (const LongCharacter &c : cases) {
        for (std::size_t before = 1; before < c.character.size(); ++before) {
            TextInput in(std::string(Read - before, 'a') + c.character + "\nabcde\n");
            TextOutput out;
            TextOutput err;
            const std::vector<std::string> arguments{"--encoding", c.encoding, "--seed"};
            EXPECT_EQ(RunCommandLine(arguments, in, out, err), 0) << c.encoding << ": " << err.text;
            EXPECT_EQ(out.text, "485\n295\n") << c.encoding << ", " << before << " bytes before the cut";
        }
    }
}

TEST(WindowsEncodings, ALongCharacterCutByTheReadIsWhole) {
    ExpectWholeAcrossTheRead({
        {"CP65001", "\xE3\x81\x82"},     // あ
        {"CP65001", "\xF0\x9F\x8E\xB2"}, // U+1F3B2
        {"EUC-JP", "\x8F\xB0\xA1"},      // 丂, JIS X 0212 after SS3
    });
}

// GB18030's four-byte characters: a digit second byte tells them from two-byte ones.
TEST(WindowsEncodings, AFourByteGb18030CharacterCutByTheReadIsWhole) {
    if (IsValidCodePage(54936) == 0) {
        GTEST_SKIP() << "this system has no code page 54936 (Wine 8 has none)";
    }
    ExpectWholeAcrossTheRead({
        {"CP54936", "\x81\x30\x81\x30"}, // U+0080
        {"GB18030", "\x95\x32\x82\x36"}, // U+20BB7
    });
}

// ISO-2022-JP and UTF-7 keep a state through the line, which the system
// forgets between calls: however the input is cut, each line reads as a
// whole, and the next starts afresh.
struct ShiftedCase {
    std::string input;
    std::string seeds;
};

void ExpectWholeLinesHoweverCut(const std::string &encoding, const std::vector<ShiftedCase> &cases) {
    for (const ShiftedCase &c : cases) {
        for (const std::size_t pieceSize : {std::string::npos, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                            std::size_t{5}, std::size_t{7}}) {
            TextInput in(c.input, pieceSize);
            TextOutput out;
            TextOutput err;
            const std::vector<std::string> arguments{"--encoding", encoding, "--seed"};
            RunCommandLine(arguments, in, out, err);
            EXPECT_EQ(out.text + err.text, c.seeds)
                << encoding << " " << c.input << " in pieces of " << pieceSize;
        }
    }
}

TEST(WindowsEncodings, Utf7ReadsWholeLinesHoweverCut) {
    ExpectWholeLinesHoweverCut(
        "UTF-7", {
                     // あいうえお: fifteen base64 characters, past a group of eight; the
                     // run ended by '-', by the LF, or by the input's end.
                     {"+MEIwRDBGMEgwSg-\n+MEIwRDBGMEgwSg\n+MEIwRDBGMEgwSg", "290\n290\n290\n"},
                     // A run that ends right after a group; "+-" is a plus sign.
                     {"+MEIwRDBG-de\na+-bcd\n", "169\n337\n"},
                     // A pair of surrogates in one run (U+1F3B2), then text.
                     {"+2Dzfsg-xyz\n+2Dzfsg-abcd\n", "-87\n144\n"},
                     // A lone surrogate (U+D83C), amid a line or at its end, is no text.
                     {"+2Dw-abcde\n+2Dw\nabcde\n", "\n\n295\ntextdice-roll: line 1: not valid UTF-7\n"
                                                   "textdice-roll: line 2: not valid UTF-7\n"},
                 });
}

// Wine 8 has no ISO-2022 code page: there, the name is refused (below).
TEST(WindowsEncodings, Iso2022JpReadsWholeLinesHoweverCut) {
    if (IsValidCodePage(50220) == 0) {
        GTEST_SKIP() << "this system has no code page 50220";
    }
    ExpectWholeLinesHoweverCut(
        "ISO-2022-JP", {
                           // あいうえお, back to ASCII or not before the LF; a line of shifts alone is empty.
                           {"\x1B$B$\"$$$&$($*\x1B(B\n\x1B$B$\"$$$&$($*\nabcde\n\x1B$B\n",
                            "290\n290\n295\n文字列は５文字以上必要です。\n"},
                           // A two-byte character that the LF cuts short.
                           {"\x1B$B$\"$\nabcde\n", "\n295\ntextdice-roll: line 1: not valid ISO-2022-JP\n"},
                       });
}

TEST(WindowsEncodings, AnUnknownNameIsAUsageErrorThatSaysWhy) {
    for (const std::string name : {"NO-SUCH", "CP99999", "CP"}) {
        TextInput in("abcde\n");
        TextOutput out;
        TextOutput err;
        const std::vector<std::string> arguments{"--encoding", name, "1D6"};
        EXPECT_EQ(RunCommandLine(arguments, in, out, err), 2) << name;
        EXPECT_EQ(out.text, "");
        EXPECT_TRUE(err.text.starts_with("textdice-roll: encoding '" + name +
                                         "': no Windows code page has that name "
                                         "(CPnnnn names code page nnnn)\n"))
            << err.text;
    }
}

// A name that the program knows but the system lacks (Wine 8 lacks both) is
// not called unknown; UTF-32 gets the hint it gets on Linux.
TEST(WindowsEncodings, AKnownNameTheSystemLacksOrCannotReadSaysSo) {
    struct Case {
        std::string name;
        std::string why;
    };
    std::vector<Case> cases{
        {"UTF-32", "not supported: its lines do not end in the byte LF (convert the input to UTF-8 first)"},
        {"ucs-4le", "not supported: its lines do not end in the byte LF (convert the input to UTF-8 first)"},
    };
    for (const auto &[name, codePage] : {std::pair{"GB18030", 54936}, std::pair{"ISO-2022-JP", 50220}}) {
        if (IsValidCodePage(codePage) == 0) {
            cases.push_back({name, "this system lacks that encoding (code page " + std::to_string(codePage) +
                                       " is not installed)"});
        }
    }
    for (const Case &c : cases) {
        TextInput in("abcde\n");
        TextOutput out;
        TextOutput err;
        const std::vector<std::string> arguments{"--encoding", c.name, "1D6"};
        EXPECT_EQ(RunCommandLine(arguments, in, out, err), 2) << c.name;
        EXPECT_EQ(out.text, "");
        EXPECT_EQ(err.text, "textdice-roll: encoding '" + c.name + "': " + c.why +
                                "\nTry 'textdice-roll --help' for more.\n");
    }
}

TEST(WindowsHelp, NamesWindowsOwnWayToNameEncodings) {
    // The command prompt's /? asks for the same help as --help.
    for (const std::string asking : {"--help", "/?"}) {
        TextInput in("");
        TextOutput out;
        TextOutput err;
        const std::vector<std::string> arguments{asking};
        ASSERT_EQ(RunCommandLine(arguments, in, out, err), 0) << asking;
        EXPECT_TRUE(out.text.starts_with("usage: textdice-roll")) << asking;
        EXPECT_EQ(out.text.find("iconv"), std::string::npos);
        EXPECT_NE(out.text.find("CPnnnn"), std::string::npos);
    }
}

// The .exe's Windows path (Wine maps the build machine's root to Z:).
std::wstring RollerPath() {
    const std::string path = TEXTDICE_ROLL_PATH;
    std::wstring windows(path.begin(), path.end());
    if (windows.starts_with(L"/")) {
        std::ranges::replace(windows, L'/', L'\\');
        windows.insert(0, L"Z:");
    }
    return windows;
}

// Keys typed into this process's console, as key-down and key-up events.
void Type(HANDLE console, std::wstring_view keys) {
    for (const wchar_t key : keys) {
        std::array<INPUT_RECORD, 2> events{};
        for (std::size_t i = 0; i < events.size(); ++i) {
            KEY_EVENT_RECORD &event = events.at(i).Event.KeyEvent;
            events.at(i).EventType = KEY_EVENT;
            event.bKeyDown = static_cast<BOOL>(i == 0);
            event.wRepeatCount = 1;
            event.uChar.UnicodeChar = key;
            event.wVirtualKeyCode = key == L'\r' ? VK_RETURN : key == L'\x1A' ? 'Z' : 0;
            event.dwControlKeyState = key == L'\x1A' ? LEFT_CTRL_PRESSED : 0;
        }
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleInputW(console, events.data(), events.size(), &written));
    }
}

struct RollerRun {
    bool ended = false; // within the deadline
    std::string output; // standard output and error, in one pipe
    DWORD status = 0;
};

// Runs the .exe with arguments, reading input, writing output and errors to
// one pipe, or output to the handle given and errors to the pipe.
RollerRun RunRoller(const std::wstring &arguments, HANDLE input, HANDLE output = nullptr) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    RollerRun run;
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    if (CreatePipe(&outputRead, &outputWrite, &inherited, 0) == 0) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output != nullptr ? output : outputWrite;
    startup.hStdError = outputWrite;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + RollerPath() + L"\" " + arguments;
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process) != 0;
    CloseHandle(outputWrite);
    if (!started) {
        ADD_FAILURE() << "the roller did not start";
        CloseHandle(outputRead);
        return run;
    }
    // A generous deadline: a roller still reading waits for ever.
    run.ended = WaitForSingleObject(process.hProcess, 60'000) == WAIT_OBJECT_0;
    if (!run.ended) {
        TerminateProcess(process.hProcess, 9);
    }
    std::array<char, 4096> buffer{};
    DWORD read = 0;
    while (ReadFile(outputRead, buffer.data(), buffer.size(), &read, nullptr) != 0 && read != 0) {
        run.output.append(buffer.data(), read);
    }
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(outputRead);
    return run;
}

// The Linux user's Ctrl+D: a line typed as Ctrl+Z then Enter ends the input,
// and what follows it is not read. Before, the line was answered as a text
// and the program went on reading.
TEST(WindowsConsole, ALineOfCtrlZEndsConsoleInput) {
    FreeConsole(); // a console of this test's own, whatever it was started from
    ASSERT_TRUE(AllocConsole());
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherited, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    Type(console, L"abcde\r\x1A\rabcde\r");

    const RollerRun run = RunRoller(L"1D6", console);
    CloseHandle(console);
    FreeConsole();

    EXPECT_TRUE(run.ended) << "the roller went on reading after Ctrl+Z";
    EXPECT_EQ(run.output, Abcde1D6);
    EXPECT_EQ(run.status, 0U);
}

// cmd's 2>&1: output and errors share one pipe, and each message follows its
// own line's answer, as on Linux.
TEST(WindowsStreams, MessagesFollowTheirAnswersInOnePipe) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE inputRead = nullptr;
    HANDLE inputWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&inputRead, &inputWrite, &inherited, 0));
    SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    constexpr std::string_view Input = "abcde\n\xFF\nabcde\n";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(inputWrite, Input.data(), Input.size(), &written, nullptr));
    CloseHandle(inputWrite);
    const RollerRun run = RunRoller(L"1D6", inputRead);
    CloseHandle(inputRead);

    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.output,
              std::string(Abcde1D6) + "\ntextdice-roll: line 2: not valid UTF-8\n" + std::string(Abcde1D6));
    EXPECT_EQ(run.status, 2U);
}

// A pipe whose reader has gone is named as on Linux, not as an invalid argument.
TEST(WindowsStreams, AClosedPipeIsABrokenPipe) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outputRead = nullptr;
    HANDLE outputWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&outputRead, &outputWrite, &inherited, 0));
    CloseHandle(outputRead);
    const RollerRun run = RunRoller(L"1D6 abcde", nullptr, outputWrite);
    CloseHandle(outputWrite);

    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.output, "textdice-roll: cannot write the results: Broken pipe\n");
    EXPECT_EQ(run.status, 2U);
}

// An argument with a lone surrogate is read up to it, as a line of input is
// up to its first bad sequence, and named as not valid UTF-16; a pair is a
// character like any other.
TEST(WindowsArguments, ALoneSurrogateIsNotValidUtf16) {
    struct Case {
        std::wstring arguments;
        std::string output;
    };
    const std::vector<Case> cases{
        {L"--json 1D6 ab\xD800"
         L"cde",
         R"({"text": "ab", "argument": 3, "error": "not valid UTF-16"})"
         "\n"},
        {L"--json --seed \xDC00"
         L"abcde",
         R"({"text": "", "argument": 3, "error": "not valid UTF-16"})"
         "\n"},
        {L"--seed abcde ab\xDBFF\xDBFF\xDFFF"
         L"cde \xD83C\xDFB2"
         L"abcd",
         "295\n\ntextdice-roll: argument 3: not valid UTF-16\n144\n"},
    };
    for (const Case &c : cases) {
        const RollerRun run = RunRoller(c.arguments, nullptr);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.status, 2U);
    }
}

} // namespace
} // namespace textdice
