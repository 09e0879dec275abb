#include "cli/command_line.h"
#include "cli/roller.h"

#include <gtest/gtest.h>
#include <utf8.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace textdice {
namespace {

using namespace std::string_literals;

constexpr std::string_view TooShort = "文字列は５文字以上必要です。";
constexpr std::string_view Abcde1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5";
constexpr std::string_view Abcde1D10 = " 1, 4, 6, 5, 1, 9, 7, 6, 10, 5, 8, 9, 10, 7, 9, 4, 5, 9, 4, 8";
constexpr std::string_view Abcde2D6 = " 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10";

std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) {
        text.append(line).push_back('\n');
    }
    return text;
}

// UTF-8 text as UTF-16 bytes in either order; lone surrogates can be added as units.
std::string Utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8U);
        const auto low = static_cast<char>(unit & 0xFFU);
        bytes.append(bigEndian ? std::string{high, low} : std::string{low, high});
    }
    return bytes;
}

std::u16string Utf16(std::string_view utf8Text) {
    std::u16string units;
    utf8::utf8to16(utf8Text.begin(), utf8Text.end(), std::back_inserter(units));
    return units;
}

// Standard input from a string, handed out a piece of at most pieceSize at a time.
class TextInput final : public ByteInput {
public:
    explicit TextInput(std::string text, std::size_t pieceSize = std::string::npos)
        : text_(std::move(text)), pieceSize_(pieceSize) {}

    ReadResult Read(std::span<char> buffer) override {
        ++reads;
        if (onRead) {
            onRead();
        }
        const std::size_t size = std::min({buffer.size(), pieceSize_, text_.size() - at_});
        std::copy_n(text_.begin() + static_cast<std::ptrdiff_t>(at_), size, buffer.begin());
        at_ += size;
        return {size, {}};
    }

    std::function<void()> onRead;
    std::size_t reads = 0;

private:
    std::string text_;
    std::size_t pieceSize_;
    std::size_t at_ = 0;
};

class TextOutput final : public ByteOutput {
public:
    std::error_code Write(std::string_view bytes) override {
        ++writes;
        if (failure) {
            return *failure;
        }
        text.append(bytes);
        return {};
    }

    std::string text;
    std::optional<std::error_code> failure;
    std::size_t writes = 0;
};

struct Outcome {
    std::string out;
    std::string err;
    int status;

    bool operator==(const Outcome &) const = default;
};

void PrintTo(const Outcome &run, std::ostream *os) {
    *os << "status " << run.status << ", out \"" << run.out << "\", err \"" << run.err << '"';
}

// textdice-roll in this process, with input in pieces of pieceSize.
Outcome RunInProcess(const std::vector<std::string> &arguments, std::string input,
                     std::size_t pieceSize = std::string::npos) {
    TextInput in(std::move(input), pieceSize);
    TextOutput out;
    TextOutput err;
    const int status = RunCommandLine(arguments, in, out, err);
    return {out.text, err.text, status};
}

TEST(RollerLines, AnswersDoNotDependOnHowTheInputIsCut) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        Outcome expected;
    };
    const std::string mixed = "abcde\r\nあいうえお\n\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8\n"
                              "ab\xFF\xFE"
                              "cd\r\nabcd\r\nabcd\r\r\n\xE3\x81";
    const std::vector<Case> cases = {
        // A character above U+FFFF is two units; a final CR is dropped, one before it is text.
        {{"--seed"},
         "\xEF\xBB\xBF" + mixed,
         {Lines({"295", "290", "-269", "", TooShort, "307", ""}),
          "textdice-roll: line 4: not valid UTF-8\ntextdice-roll: line 7: not valid UTF-8\n", 2}},
        {{"--seed"},
         "\xFF\xFE" +
             Utf16Bytes(Utf16("abcde\r\nあいうえお\nab") + u'\xDC00' + Utf16("cde\nabcd\r\n") + u'\xD835',
                        false),
         {Lines({"295", "290", "", TooShort, ""}),
          "textdice-roll: line 3: not valid UTF-16LE\ntextdice-roll: line 5: not valid UTF-16LE\n", 2}},
        {{"--encoding", "utf-16be", "--seed"},
         Utf16Bytes(Utf16("\xEF\xBB\xBF"
                          "abcde\n") +
                        u'\xD835' + Utf16("\nあいうえお"),
                    true),
         {Lines({"295", "", "290"}), "textdice-roll: line 2: not valid UTF-16BE\n", 2}},
        // あいうえお; then a lead byte cut short by the line end, and one by the input's end.
        {{"--encoding", "CP932", "--seed"},
         "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\r\n\x82\nabcde\n\x82",
         {Lines({"290", "", "295", ""}),
          "textdice-roll: line 2: not valid CP932\ntextdice-roll: line 4: not valid CP932\n", 2}},
        {{"--encoding", "EUC-JP", "1D6"},
         "\xA4\xA2\xA4\xA4\xA4\xA6\xA4\xA8\xA4\xAA\n\xA4\n",
         {Lines({" 3, 1, 4, 5, 3, 4, 4, 5, 3, 1, 5, 1, 3, 3, 5, 4, 6, 4, 2, 6", ""}),
          "textdice-roll: line 2: not valid EUC-JP\n", 2}},
    };
    for (const Case &c : cases) {
        for (const std::size_t pieceSize : {std::string::npos, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                            std::size_t{5}, std::size_t{7}}) {
            EXPECT_EQ(RunInProcess(c.arguments, c.input, pieceSize), c.expected)
                << c.arguments.front() << " in pieces of " << pieceSize;
        }
    }
}

TEST(RollerLines, RejectsEveryFormOfInvalidUtf8) {
    // Overlong, encoded surrogate, beyond U+10FFFF, truncated, stray continuation.
    for (const std::string_view bad :
         {"\xC0\x80xxxxx", "\xED\xA0\x80xxxxx", "\xF4\x90\x80\x80xxxxx", "xxxxx\xE3\x81", "xxxxx\x80"}) {
        const Outcome run = RunInProcess({"1D10"}, std::string(bad) + "\nabcde\n");
        EXPECT_EQ(run.out, Lines({"", Abcde1D10}));
        EXPECT_EQ(run.status, 2);
    }
}

TEST(RollerLines, ExitStatusIsTheWorstOutcome) {
    struct Case {
        std::string input;
        int status;
    };
    for (const Case &c : {Case{"", 0}, Case{"abcde\n", 0}, Case{"abcde\nab\nabcde\n", 1}, Case{"\n", 1},
                          Case{"ab\n\xC3\n", 2}, Case{"a\xE3\x81", 2}, Case{"\xFF", 2},
                          Case{"\xC0\xAF"
                               "abcde\n",
                               2}}) {
        EXPECT_EQ(RunInProcess({"2D6"}, c.input).status, c.status) << c.input;
    }
}

TEST(RollerLines, AVeryLongLineIsOneRequest) {
    // Longer than a read, valid or spoilt at its very end.
    const std::string longLine = "abcde" + std::string(std::size_t{1} << 20U, 'x');
    const Outcome run = RunInProcess({"1D6"}, longLine + "\n" + longLine + "\xFF\nabcde");
    EXPECT_EQ(run.out, Lines({Abcde1D6, "", Abcde1D6}));
    EXPECT_EQ(run.err, "textdice-roll: line 2: not valid UTF-8\n");
}

// A terminal hands over one line at a time: every answer must be out before
// the roller waits for the next line, not held until the end of input.
TEST(RollerLines, AnswersEachLineBeforeReadingTheNext) {
    TextInput in("a\nabcde\n", 2); // a first line shorter than a byte order mark, too
    TextOutput out;
    TextOutput err;
    std::vector<std::string> outputSeenAtEachRead;
    in.onRead = [&] { outputSeenAtEachRead.push_back(out.text); };
    Roller roller(DiceKind::OneD6, out, err);
    roller.RollLines(in, InputEncoding());
    EXPECT_EQ(roller.ExitStatus(), 1);
    const std::string first = Lines({TooShort});
    EXPECT_EQ(outputSeenAtEachRead,
              (std::vector<std::string>{"", first, first, first, first + Lines({Abcde1D6})}));
}

TEST(RollerLines, AFailedWriteStopsTheRunWithOneMessage) {
    std::string manyLines;
    for (int i = 0; i < 100000; ++i) {
        manyLines.append("abcde\n");
    }
    TextInput in(manyLines, 1000);
    TextOutput out;
    out.failure = std::make_error_code(std::errc::broken_pipe);
    TextOutput err;
    Roller roller(DiceKind::OneD6, out, err);
    roller.RollLines(in, InputEncoding());
    EXPECT_EQ(roller.ExitStatus(), 2);
    EXPECT_EQ(err.text, "textdice-roll: cannot write the results: Broken pipe\n");
    EXPECT_EQ(in.reads, 1U); // the answers to the first piece go out before the second read
}

// Output and errors in one file (2>&1): each message follows its own line's
// answer, however the input is cut.
TEST(RollerLines, MessagesFollowTheirAnswersInOneFile) {
    for (const std::size_t pieceSize : {std::string::npos, std::size_t{1}, std::size_t{4}}) {
        TextInput in("abcde\n\xFF\nabcde\nab\xC0", pieceSize);
        TextOutput both;
        Roller roller(DiceKind::OneD6, both, both, MessageOrder::AfterItsAnswer);
        roller.RollLines(in, InputEncoding());
        EXPECT_EQ(both.text, Lines({Abcde1D6, "", "textdice-roll: line 2: not valid UTF-8", Abcde1D6, "",
                                    "textdice-roll: line 4: not valid UTF-8"}))
            << "in pieces of " << pieceSize;
    }
}

// In two files the messages are gathered: a bad line costs no write of its own.
TEST(RollerLines, MessagesAreGatheredWhenErrorsGoElsewhere) {
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        input.append("\xFF\nabcde\n");
    }
    TextInput in(input);
    TextOutput out;
    TextOutput err;
    Roller roller(DiceKind::OneD6, out, err);
    roller.RollLines(in, InputEncoding());
    EXPECT_TRUE(err.text.ends_with("textdice-roll: line 3999: not valid UTF-8\n")) << err.text.size();
    EXPECT_LT(out.writes + err.writes, 10U);
}

TEST(RollerLines, AFailedReadKeepsTheAnswersSoFar) {
    class FailingInput final : public ByteInput {
    public:
        ReadResult Read(std::span<char> buffer) override {
            if (done_) {
                return {0, std::make_error_code(std::errc::io_error)};
            }
            done_ = true;
            constexpr std::string_view Text = "abcde\nabc";
            std::copy(Text.begin(), Text.end(), buffer.begin());
            return {Text.size(), {}};
        }

    private:
        bool done_ = false;
    };
    FailingInput in;
    TextOutput out;
    TextOutput err;
    Roller roller(DiceKind::OneD6, out, err);
    roller.RollLines(in, InputEncoding());
    EXPECT_EQ(out.text, Lines({Abcde1D6}));
    EXPECT_EQ(err.text, "textdice-roll: cannot read standard input: Input/output error\n");
    EXPECT_EQ(roller.ExitStatus(), 2);
}

// The program's own runs need a POSIX shell, /dev/full and the like.
#ifndef _WIN32

// The built program, run by bash in a folder of its own as a script would run it.
class RollerProgram : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "textdice-roll.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Runs command, in which ROLL stands for the program, with input on its
    // standard input; pipelines report the first failure (pipefail).
    Outcome Shell(std::string command, const std::string &input = "") {
        for (std::size_t at = command.find("ROLL"); at != std::string::npos; at = command.find("ROLL")) {
            command.replace(at, 4, std::string("'") + TEXTDICE_ROLL_PATH + "'");
        }
        std::ofstream(folder_ / "in", std::ios::binary) << input;
        std::ofstream(folder_ / "command", std::ios::binary)
            << "set -o pipefail\ncd '" << folder_.string() << "'\n(" << command << ") <in >out 2>err\n";
        const int raw = std::system(("bash '" + (folder_ / "command").string() + "'").c_str());
        const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return {ReadFile(folder_ / "out"), ReadFile(folder_ / "err"), status};
    }

private:
    static std::string ReadFile(const std::filesystem::path &path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
};

constexpr std::string_view UsageBlock = "usage: textdice-roll [--encoding NAME] KIND [TEXT...]\n"
                                        "       textdice-roll [--encoding NAME] --seed [TEXT...]\n"
                                        "       textdice-roll --help | --version\n";

// As GNU tools do: the message and where to look, not the usage block.
std::string UsageError(std::string_view message) {
    return std::string("textdice-roll: ").append(message).append("\nTry 'textdice-roll --help' for more.\n");
}

std::string Warning(int argument, std::string_view text, std::string_view before = "KIND") {
    return "textdice-roll: warning: argument " + std::to_string(argument) + " '" + std::string(text) +
           "' was rolled as a text; options go before " + std::string(before) + "\n";
}

const std::string Utf32Refused =
    "textdice-roll: standard input is UTF-32 (it begins with UTF-32's byte order "
    "mark); convert it first: iconv -f UTF-32 -t UTF-8\n";

TEST_F(RollerProgram, CommandLines) {
    struct Case {
        std::string command;
        std::string input;
        Outcome expected;
    };
    const std::string manyLines = [] {
        std::string lines;
        for (int i = 0; i < 3; ++i) {
            lines.append("abcde\nabc\n");
        }
        return lines;
    }();
    const std::vector<Case> cases = {
        {"ROLL 1d6 abcde bacde", "", {Lines({Abcde1D6, Abcde1D6}), "", 0}},
        {"ROLL 1D6 abcde abc", "", {Lines({Abcde1D6, TooShort}), "", 1}},
        {"ROLL 1D6",
         manyLines,
         {std::string(Lines({Abcde1D6, TooShort})) + Lines({Abcde1D6, TooShort}) +
              Lines({Abcde1D6, TooShort}),
          "", 1}},
        // Everything after KIND is a text; before it, -- ends the options. A
        // text spelt as an option is rolled, with a warning.
        {"ROLL 1D6 abcde --seed",
         "",
         {Lines({Abcde1D6, " 5, 3, 1, 2, 2, 1, 3, 4, 6, 6, 1, 1, 1, 4, 4, 4, 5, 2, 5, 6"}),
          Warning(3, "--seed"), 0}},
        {"ROLL 2D6 '-_-;;' -- abcde",
         "",
         {Lines({" 10, 7, 7, 2, 9, 4, 4, 9, 9, 8, 7, 10, 7, 7, 10, 2, 3, 8, 11, 4", TooShort, Abcde2D6}),
          Warning(3, "--"), 1}},
        {"ROLL --seed abcde --encoding CP932 --encoding=x --help --version -x",
         "abcde\n",
         {Lines({"295", "200", "305", "200", "103", "123", TooShort}),
          Warning(3, "--encoding", "the texts") + Warning(5, "--encoding=x", "the texts") +
              Warning(6, "--help", "the texts") + Warning(7, "--version", "the texts"),
          1}},
        {"ROLL --seed -- -1234 --", "", {Lines({"247", TooShort}), Warning(4, "--", "the texts"), 1}},
        {"ROLL --seed - abcde", "", {Lines({TooShort, "295"}), "", 1}}, // a lone - is a text
        {"ROLL 1d10 abcde", "", {Lines({Abcde1D10}), "", 0}},
        {"ROLL 2d6 abcde", "", {Lines({Abcde2D6}), "", 0}},
        {"ROLL --seed -x",
         "",
         {"", UsageError("unknown option '-x' (put -- before a text that begins with -)"), 2}},
        {"ROLL --bogus 1D6",
         "",
         {"", UsageError("unknown option '--bogus' (put -- before a text that begins with -)"), 2}},
        {"ROLL", "", {"", UsageError("missing KIND (1D6, 2D6 or 1D10)"), 2}},
        {"ROLL 1D8 abcde", "", {"", UsageError("unknown kind '1D8' (use 1D6, 2D6 or 1D10)"), 2}},
        {"ROLL '1D6 ' abcde", "", {"", UsageError("unknown kind '1D6 ' (use 1D6, 2D6 or 1D10)"), 2}},
        // Whatever could move the terminal about or turn the message around is escaped.
        {"ROLL $'\\e[31m\\xff' abcde",
         "",
         {"", UsageError("unknown kind '\\x1b[31m\\xff' (use 1D6, 2D6 or 1D10)"), 2}},
        // U+202E and U+2066 as UTF-8 bytes, which bash passes on in any locale.
        {R"(ROLL $'\xe2\x80\xae1D6\xe2\x81\xa6' abcde)",
         "",
         {"", UsageError(R"(unknown kind '\xe2\x80\xae1D6\xe2\x81\xa6' (use 1D6, 2D6 or 1D10))"), 2}},
        {"ROLL --seed --encoding", "", {"", UsageError("--encoding needs a NAME"), 2}},
        {"ROLL --encoding=NO-SUCH 1D6",
         "",
         {"", UsageError("encoding 'NO-SUCH': iconv does not know it (iconv -l lists the names it knows)"),
          2}},
        {"ROLL --encoding UTF-32 1D6",
         "",
         {"",
          UsageError(
              "encoding 'UTF-32': not supported: its lines do not end in the byte LF (convert the input to "
              "UTF-8 first)"),
          2}},
        // A name must name an encoding: iconv would take the locale's for these.
        {"ROLL --encoding '' 1D6", "abcde\n", {"", UsageError("encoding '': no encoding is named"), 2}},
        {"ROLL --encoding \"$UNSET\" 1D6",
         "abcde\n",
         {"", UsageError("encoding '': no encoding is named"), 2}},
        {"ROLL --encoding=// 1D6", "abcde\n", {"", UsageError("encoding '//': no encoding is named"), 2}},
        {"ROLL --encoding , 1D6", "abcde\n", {"", UsageError("encoding ',': no encoding is named"), 2}},
        {"ROLL --encoding $' \\t' 1D6",
         "abcde\n",
         {"", UsageError("encoding ' \\x09': no encoding is named"), 2}},
        {"ROLL --encoding //TRANSLIT 1D6",
         "abcde\n",
         {"", UsageError("encoding '//TRANSLIT': no encoding is named"), 2}},
        // The encoding that a name means reads the mark, whatever follows the name.
        {"ROLL --encoding UTF-8//TRANSLIT --seed",
         "\xEF\xBB\xBF"
         "abcde\n",
         {"295\n", "", 0}},
        {"ROLL --encoding utf16le//IGNORE --seed",
         "\xFF\xFE"
         "a\0b\0c\0d\0e\0\n\0"s,
         {"295\n", "", 0}},
        // UCS-2 is UTF-16 without its surrogates.
        {"ROLL --encoding UCS-2LE --seed", "a\0b\0c\0d\0e\0\n\0"s, {"295\n", "", 0}},
        {"ROLL --encoding unicodelittle --seed", "a\0b\0c\0d\0e\0\n\0"s, {"295\n", "", 0}},
        {"ROLL --encoding UCS-2BE --seed", "\0a\0b\0c\0d\0e\0\n"s, {"295\n", "", 0}},
        {"ROLL --encoding UNICODEBIG --seed", "\0a\0b\0c\0d\0e\0\n"s, {"295\n", "", 0}},
        // A name echoed in each line's message is escaped as well.
        {"ROLL --encoding $'CP932//\\e[31m\\nX' --seed",
         "\xFF\nabcde\n",
         {Lines({"", "295"}), "textdice-roll: line 1: not valid CP932//\\x1b[31m\\x0aX\n", 2}},
        // UTF-32 is refused, not read as UTF-16 after its mark's first half.
        {"ROLL --seed", "\xFF\xFE\0\0a\0\0\0b\0\0\0c\0\0\0d\0\0\0e\0\0\0\n\0\0\0"s, {"", Utf32Refused, 2}},
        {"ROLL 1D6", "\0\0\xFE\xFF\0\0\0a\0\0\0b\0\0\0c\0\0\0d\0\0\0e\0\0\0\n"s, {"", Utf32Refused, 2}},
        {"ROLL --encoding UTF-16 --seed", "\xFF\xFE\0\0a\0\0\0\n\0\0\0"s, {"", Utf32Refused, 2}},
        {"ROLL --version", "", {"textdice-roll " TEXTDICE_VERSION "\n", "", 0}},
        // Messages count the user's arguments. With output and errors in one
        // file or pipe, each follows its own line's answer.
        {"ROLL --seed abcde $'\\xff' abcde 2>&1",
         "",
         {"295\n\ntextdice-roll: argument 3: not valid UTF-8\n295\n", "", 2}},
        {"ROLL --seed abcde -- abcde 2>&1 | cat",
         "",
         {"295\n" + std::string(Lines({TooShort})) + Warning(3, "--", "the texts") + "295\n", "", 1}},
        {"ROLL 1D6 2>&1",
         "abcde\n\xFF\nabcde\n",
         {Lines({Abcde1D6, "", "textdice-roll: line 2: not valid UTF-8", Abcde1D6}), "", 2}},
        {"ROLL --seed 2>&1 | cat",
         "\xFF\nabcde\n\xFF",
         {"\ntextdice-roll: line 1: not valid UTF-8\n295\n\ntextdice-roll: line 3: not valid UTF-8\n", "",
          2}},
        {"ROLL --seed >>log 2>>log; status=$?; cat log; exit $status",
         "abcde\n\xFF\nabcde\n",
         {"295\n\ntextdice-roll: line 2: not valid UTF-8\n295\n", "", 2}},
        // Failures to read and to write.
        {"ROLL 1D6 <.", "", {"", "textdice-roll: cannot read standard input: Is a directory\n", 2}},
        {"ROLL 1D6 abcde >/dev/full",
         "",
         {"", "textdice-roll: cannot write the results: No space left on device\n", 2}},
        {"ROLL 1D6 >/dev/full",
         "abcde\n",
         {"", "textdice-roll: cannot write the results: No space left on device\n", 2}},
        {"ROLL --help >/dev/full",
         "",
         {"", "textdice-roll: cannot write the results: No space left on device\n", 2}},
        {"ROLL 1D6 abcde >&-", "", {"", "textdice-roll: cannot write the results: Bad file descriptor\n", 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Shell(c.command, c.input), c.expected) << c.command;
    }
}

TEST_F(RollerProgram, AClosedPipeEndsTheRun) {
    std::string lines;
    for (int i = 0; i < 20000; ++i) {
        lines.append("abcde\n"); // far more output than a pipe holds
    }
    // As usual, SIGPIPE ends the program; where it is ignored, the failed write does.
    const Outcome killed = Shell("env --default-signal=PIPE ROLL 1D6 | head -c 1 >/dev/null", lines);
    EXPECT_EQ(killed, (Outcome{"", "", 128 + SIGPIPE}));
    const Outcome failed = Shell("env --ignore-signal=PIPE ROLL 1D6 | head -c 1 >/dev/null", lines);
    EXPECT_EQ(failed, (Outcome{"", "textdice-roll: cannot write the results: Broken pipe\n", 2}));
}

TEST_F(RollerProgram, HelpIsOneUsageBlock) {
    const Outcome help = Shell("ROLL --seed --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with(UsageBlock)) << help.out;
    EXPECT_EQ(help.out.find("usage:", 1), std::string::npos) << help.out;
}

#endif

} // namespace
} // namespace textdice
