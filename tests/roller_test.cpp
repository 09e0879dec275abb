#include "cli/command_line.h"
#include "cli/json.h"
#include "cli/roller.h"
#include "cli/shown.h"
#include "cli/utf8.h"

#include <gtest/gtest.h>
#include <utf8.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <algorithm>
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
#ifndef _WIN32 // Windows converts no ISO-2022 encoding that keeps a shift state across lines.
        // An LF ends a line in any shift state, and the next starts afresh;
        // a line of shift sequences alone is an empty line.
        {{"--encoding", "ISO-2022-KR", "--seed"},
         "abcde\n\016\nvwxyz\nqq\377qq\n",
         {Lines({"295", TooShort, "100", ""}), "textdice-roll: line 4: not valid ISO-2022-KR\n", 2}},
        {{"--encoding", "ISO-2022-JP", "--seed"},
         "\033$B$\"$$$&$($*\nabcde\n\033$B",
         {Lines({"290", "295", TooShort}), "", 1}},
        {{"--encoding", "ISO-2022-CN", "--seed"}, "abcde\n\033$)A", {Lines({"295", TooShort}), "", 1}},
#endif
        // A CR at the very end of the input is dropped, as one before an LF.
        {{"--seed"}, "abcd\r\nabcd\r", {Lines({TooShort, TooShort}), "", 1}},
        // Input whose encoding was guessed gets a hint, once.
        {{"--seed"},
         "abcde\n\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n\x82\xA0\xFF\n",
         {Lines({"295", "", ""}),
          "textdice-roll: line 2: not valid UTF-8 (it reads as CP932: --encoding CP932)\n"
          "textdice-roll: line 3: not valid UTF-8\n",
          2}},
        {{"--seed"}, "ab\xFF\n", {"\n", "textdice-roll: line 1: not valid UTF-8\n", 2}}, // not CP932
        {{"--encoding", "UTF-8", "--seed"},
         "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\n",
         {"\n", "textdice-roll: line 1: not valid UTF-8\n", 2}},
        {{"--seed"},
         "abcde\na\0b\0c\0d\0e\0\n\0\0\0\0\0\n"s,
         {Lines({"295", "294", "0"}),
          "textdice-roll: warning: line 2 holds NUL bytes, read as UTF-8 text: name the encoding with "
          "--encoding if it is UTF-16 or UTF-32 without a byte order mark\n",
          0}},
        // A bad line that holds NUL bytes gets both messages, once each.
        {{"--seed"},
         "\0a\0b\xFF"
         "c\nab\n"s,
         {Lines({"", TooShort}),
          "textdice-roll: line 1: not valid UTF-8\n"
          "textdice-roll: warning: line 1 holds NUL bytes, read as UTF-8 text: name the encoding with "
          "--encoding if it is UTF-16 or UTF-32 without a byte order mark\n",
          2}},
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

// A bad line costs no write of its own, whether its message goes to another
// file or into the output right after its answer.
TEST(RollerLines, MessagesAreWrittenInBatches) {
    std::string input;
    for (int i = 0; i < 2000; ++i) {
        input.append("\xFF\nabcde\n");
    }
    for (const MessageOrder order : {MessageOrder::Batched, MessageOrder::AfterItsAnswer}) {
        TextInput in(input);
        TextOutput out;
        TextOutput separate;
        TextOutput &err = order == MessageOrder::Batched ? separate : out;
        Roller roller(DiceKind::OneD6, out, err, order);
        roller.RollLines(in, InputEncoding());
        const std::string last = "textdice-roll: line 3999: not valid UTF-8\n";
        EXPECT_TRUE(err.text.ends_with(order == MessageOrder::Batched ? last : last + Lines({Abcde1D6})))
            << err.text.size();
        EXPECT_LT(out.writes + separate.writes, 10U);
    }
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

// An argument that its system's form does not hold, as main hands it over:
// on Windows, a lone surrogate of the UTF-16 command line keeps its place as
// its three bytes (main_win32.cpp).
#ifdef _WIN32
constexpr std::string_view BadArgument = "a\xED\xA0\x80";
constexpr std::string_view BadArgumentError = "not valid UTF-16";
#else
constexpr std::string_view BadArgument = "a\xFF";
constexpr std::string_view BadArgumentError = "not valid UTF-8";
#endif

// --json: one object a line, the text echoed whole, whatever the pieces
// the input comes in.
TEST(RollerJson, OneObjectForEachLineOrText) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        Outcome expected;
    };
    const std::string results1D6 =
        R"("results": [1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5])";
    const std::vector<Case> cases = {
        {{"--json", "1D6"},
         "abcde\r\nab\n\nab\xFF\xFE"
         "cd\nabcde\r\r\n\"\\\t\x01\x7F\xE2\x80\xA8\xE2\x80\xA9\xF0\x9F\x8E\xB2\nabcde\r",
         {Lines(
              {R"({"text": "abcde", "kind": "1D6", "seed": 295, )" + results1D6 + "}",
               R"({"text": "ab", "line": 2, "error": "文字列は５文字以上必要です。"})",
               R"({"text": "", "line": 3, "error": "文字列は５文字以上必要です。"})",
               // A line that is not valid shows what came before its first bad byte.
               R"({"text": "ab", "line": 4, "error": "not valid UTF-8"})",
               R"({"text": "abcde\r", "kind": "1D6", "seed": 295, )" + results1D6 + "}",
               R"({"text": "\"\\\t\u0001)" + std::string("\x7F") +
                   R"(\u2028\u2029🎲", "kind": "1D6", "seed": 163, "results": [4, 1, 6, 1, 2, 1, 1, 3, 6, 6, 1, 1, 6, 4, 2, 1, 5, 2, 1, 2]})",
               R"({"text": "abcde", "kind": "1D6", "seed": 295, )" + results1D6 + "}"}),
          "", 2}},
        {{"--json", "--encoding", "UTF-16LE", "--seed"},
         Utf16Bytes(Utf16("abcde\n") + u'\xDC00' + Utf16("abc\n\U0001F3B2xyz"), false),
         {Lines({R"({"text": "abcde", "seed": 295})",
                 R"({"text": "", "line": 2, "error": "not valid UTF-16LE"})",
                 R"({"text": "🎲xyz", "seed": -87})"}),
          "", 2}},
        {{"--json", "2d6", "abcde", "ab", std::string(BadArgument) + "bcde"},
         "",
         {Lines(
              {R"({"text": "abcde", "kind": "2D6", "seed": 295, "results": [4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10]})",
               R"({"text": "ab", "argument": 4, "error": "文字列は５文字以上必要です。"})",
               R"({"text": "a", "argument": 5, "error": ")" + std::string(BadArgumentError) + "\"}"}),
          "", 2}},
        // An argument has no line end: its final CR is text, echoed as the seed counts it.
        {{"--json", "--seed", "abcd\r", "abcde\r"},
         "",
         {Lines({R"({"text": "abcd\r", "seed": 307})", R"({"text": "abcde\r", "seed": 295})"}), "", 0}},
        // A hint for the encoding goes with the object; a warning still to stderr.
        {{"--json", "--seed"},
         "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\na\0b\0c\0d\0e\0\n"s,
         {Lines(
              {R"j({"text": "", "line": 1, "error": "not valid UTF-8 (it reads as CP932: --encoding CP932)"})j",
               R"({"text": "a\u0000b\u0000c\u0000d\u0000e\u0000", "seed": 294})"}),
          "textdice-roll: warning: line 2 holds NUL bytes, read as UTF-8 text: name the encoding with "
          "--encoding if it is UTF-16 or UTF-32 without a byte order mark\n",
          2}},
    };
    for (const Case &c : cases) {
        for (const std::size_t pieceSize :
             {std::string::npos, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
            EXPECT_EQ(RunInProcess(c.arguments, c.input, pieceSize), c.expected)
                << c.arguments.back() << " in pieces of " << pieceSize;
        }
    }
}

// Every byte that JSON or a line-based reader cannot take as itself is
// escaped, wherever it falls among the sixteen bytes read at once; nothing
// else is, and nothing past the text's end is read as part of it.
TEST(RollerJson, EscapesExactlyWhatJsonNeeds) {
    struct Case {
        std::string text;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"abc", "abc"},
        {"\"\\\n\r\t", R"(\"\\\n\r\t)"},
        {"\x01\x1F \x7F", R"(\u0001\u001f )"
                          "\x7F"},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"(\u2028\u2029)"},
        {"\xE2\x80\xA6\xE2\x80\xAA\xE2\x81\xA8", "\xE2\x80\xA6\xE2\x80\xAA\xE2\x81\xA8"}, // …, U+202A, U+2068
        {"\xF0\x9F\x8E\xB2\u00e9\u3042\uFFFF", "\xF0\x9F\x8E\xB2\u00e9\u3042\uFFFF"},
    };
    // The text in a buffer with room to read past it, as the roller keeps it.
    const auto json = [](std::string_view text, std::string_view after) {
        const std::string buffer = std::string(text).append(after).append(JsonTextSlack, '\0');
        std::string out(MostJsonBytes(text.size()), '\0');
        out.resize(
            static_cast<std::size_t>(AppendJsonText(out.data(), {buffer.data(), text.size()}) - out.data()));
        return out;
    };
    for (const Case &c : cases) {
        for (std::size_t before = 0; before <= 17; ++before) {
            const std::string padding(before, 'x');
            EXPECT_EQ(json(padding + c.text, ""), padding + c.json) << before << " bytes before " << c.json;
        }
    }
    // What follows the text in the bytes read with it is no part of it.
    EXPECT_EQ(json("abcde", "\n\"\"\"\""), "abcde");
}

// However long a line, its echo goes out as it is read, not held in memory.
TEST(RollerJson, AVeryLongLineIsEchoedAsItIsRead) {
    const std::string line = "abcde" + std::string(std::size_t{4} << 20U, 'x');
    TextInput in(line + "\n");
    TextOutput out;
    TextOutput err;
    std::size_t outputAtLastRead = 0;
    in.onRead = [&] { outputAtLastRead = out.text.size(); };
    Roller roller(std::nullopt, out, err, MessageOrder::Batched, AnswerForm::Json);
    roller.RollLines(in, InputEncoding());
    EXPECT_EQ(out.text, R"({"text": ")" + line + R"(", "seed": 295})" + "\n");
    EXPECT_GT(outputAtLastRead, line.size() - std::size_t{128} * 1024);
}

// The roller's own UTF-8 checker, decoder and encoder against utfcpp: every
// scalar value both ways, and every sequence of two and three bytes, and of
// four with the bytes that bound each range, judged alike.
TEST(RollerUtf8, AgreesWithUtfcppEverywhere) {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        std::string theirs;
        utf8::append(code, std::back_inserter(theirs));
        std::string ours;
        AppendUtf8(ours, code);
        ASSERT_EQ(ours, theirs) << std::hex << static_cast<std::uint32_t>(code);
        const auto *bytes = reinterpret_cast<const unsigned char *>(ours.data());
        const Utf8Character decoded = NextUtf8Character(bytes, bytes + ours.size());
        ASSERT_EQ(static_cast<std::uint32_t>(decoded.code), static_cast<std::uint32_t>(code))
            << std::hex << static_cast<std::uint32_t>(code);
        ASSERT_EQ(decoded.size, ours.size()) << std::hex << static_cast<std::uint32_t>(code);
        std::array<char16_t, 2> units{};
        ASSERT_EQ(std::u16string_view(units.data(), FirstUnits(ours, units)), Utf16(ours));
    }
    const auto agree = [](const std::string &sequence) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(sequence.data());
        const Utf8Character ours = NextUtf8Character(bytes, bytes + sequence.size());
        const char *const theirs = utf8::find_invalid(sequence.data(), sequence.data() + sequence.size());
        // utfcpp: the first character is whole when the first invalid byte lies past it.
        const auto wholeForThem = static_cast<std::size_t>(theirs - sequence.data());
        const Utf8Checked checked = CheckUtf8(sequence);
        return (ours.size == 0 ? wholeForThem == 0 : wholeForThem >= ours.size) &&
               checked.valid == wholeForThem && checked.stopped == (wholeForThem != sequence.size());
    };
    constexpr std::array<unsigned char, 6> Bounds{0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
    for (unsigned first = 0x80; first <= 0xFF; ++first) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (unsigned third = 0; third <= 0xFF; ++third) {
                const std::string sequence{static_cast<char>(first), static_cast<char>(second),
                                           static_cast<char>(third)};
                ASSERT_TRUE(agree(sequence.substr(0, 2))) << std::hex << first << ' ' << second;
                ASSERT_TRUE(agree(sequence)) << std::hex << first << ' ' << second << ' ' << third;
                if (first >= 0xF0 && (third == 0x80 || third == 0xBF)) {
                    for (const unsigned char fourth : Bounds) {
                        ASSERT_TRUE(agree(sequence + static_cast<char>(fourth)));
                    }
                }
            }
        }
    }
}

// Echoed names keep what prints as itself and escape, byte by byte, what
// moves the terminal about, reorders the text around it or hides itself.
TEST(RollerShown, EscapesWhatMovesReordersOrHidesText) {
    struct Case {
        std::string_view argument;
        std::string_view shown;
    };
    const std::vector<Case> cases = {
        {"abc ~", "abc ~"},
        {"\x1b[31m\x7f", R"(\x1b[31m\x7f)"}, // C0, DEL
        {"\u0080\u009f\u00a0\u00ac\u00ad", R"(\xc2\x80\xc2\x9f)"
                                           "\u00a0\u00ac"
                                           R"(\xc2\xad)"},             // C1, soft hyphen
        {"\u061c\u200e\u200f", R"(\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f)"}, // Bidi_Control marks
        {"\u202a\u202e\u2066\u2069", R"(\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9)"},
        {"\u2027\u2028\u2029\u2030", "\u2027"
                                     R"(\xe2\x80\xa8\xe2\x80\xa9)"
                                     "\u2030"}, // separators
        {"\u200a\u200b\u2064\u2065\ufeff", "\u200a"
                                           R"(\xe2\x80\x8b\xe2\x81\xa4)"
                                           "\u2065"
                                           R"(\xef\xbb\xbf)"},
        {"\U000E0001\U000E0041\U000E0100", R"(\xf3\xa0\x80\x81\xf3\xa0\x81\x81)"
                                           "\U000E0100"}, // tags
        {"あ\U0001F3B2\xff\xe3\x81", "あ\U0001F3B2"
                                     R"(\xff\xe3\x81)"}, // not UTF-8
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Shown(c.argument), c.shown) << c.shown;
    }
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

constexpr std::string_view UsageBlock = "usage: textdice-roll [--encoding NAME] [--json] KIND [TEXT...]\n"
                                        "       textdice-roll [--encoding NAME] [--json] --seed [TEXT...]\n"
                                        "       textdice-roll --help | --version\n";

// As GNU tools do: the message and where to look, not the usage block.
std::string UsageError(std::string_view message) {
    return std::string("textdice-roll: ").append(message).append("\nTry 'textdice-roll --help' for more.\n");
}

std::string Warning(int argument, std::string_view text, std::string_view before = "KIND") {
    return "textdice-roll: warning: argument " + std::to_string(argument) + " '" + std::string(text) +
           "' was rolled as a text; options go before " + std::string(before) + "\n";
}

const std::string Version = "textdice-roll (textdice) " TEXTDICE_VERSION "\n"
                            "Copyright (C) 2026 the textdice authors\n"
                            "License MIT: <https://opensource.org/licenses/MIT>.\n"
                            "This is free software: you are free to change and redistribute it.\n"
                            "There is NO WARRANTY, to the extent permitted by law.\n";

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
        // After an explicit --, however placed, no text is taken for an option.
        {"ROLL --seed -- -1234 -- --seed", "", {Lines({"247", TooShort, "107"}), "", 1}},
        {"ROLL 1D6 -- -h --help abcde",
         "",
         {Lines({TooShort, " 3, 6, 6, 6, 5, 3, 6, 5, 2, 6, 6, 6, 1, 2, 3, 3, 5, 1, 6, 2", Abcde1D6}), "", 1}},
        {"ROLL -- 1d6 -- -x", "", {Lines({TooShort, TooShort}), "", 1}},
        {"ROLL 1D6 abcde -V", "", {Lines({Abcde1D6, TooShort}), Warning(3, "-V"), 1}},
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
        // 0D6, no dice at all, can never be a kind, whatever kinds come later.
        {"ROLL 0D6 abcde", "", {"", UsageError("unknown kind '0D6' (use 1D6, 2D6 or 1D10)"), 2}},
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
        // UCS-2 and UNICODE alone are UTF-16: the mark's byte order, else big-endian.
        {"ROLL --encoding UCS-2 --seed",
         "\xFF\xFE"
         "a\0b\0c\0d\0e\0\n\0"s,
         {"295\n", "", 0}},
        {"ROLL --encoding ucs2 --seed", "\0a\0b\0c\0d\0e\0\n"s, {"295\n", "", 0}},
        {"ROLL --encoding UNICODE --seed", "\xFE\xFF\0a\0b\0c\0d\0e\0\n"s, {"295\n", "", 0}},
        {"ROLL --encoding csUnicode --seed",
         "\xFF\xFE"
         "a\0b\0c\0d\0e\0\n\0"s,
         {"295\n", "", 0}},
        {"ROLL --encoding CP65001 --seed",
         "\xEF\xBB\xBF"
         "abcde\n",
         {"295\n", "", 0}},
        // A name echoed in each line's message is escaped as well.
        {"ROLL --encoding $'CP932//\\e[31m\\nX' --seed",
         "\xFF\nabcde\n",
         {Lines({"", "295"}), "textdice-roll: line 1: not valid CP932//\\x1b[31m\\x0aX\n", 2}},
        // UTF-32 is refused, not read as UTF-16 after its mark's first half.
        {"ROLL --seed", "\xFF\xFE\0\0a\0\0\0b\0\0\0c\0\0\0d\0\0\0e\0\0\0\n\0\0\0"s, {"", Utf32Refused, 2}},
        {"ROLL 1D6", "\0\0\xFE\xFF\0\0\0a\0\0\0b\0\0\0c\0\0\0d\0\0\0e\0\0\0\n"s, {"", Utf32Refused, 2}},
        {"ROLL --encoding UTF-16 --seed", "\xFF\xFE\0\0a\0\0\0\n\0\0\0"s, {"", Utf32Refused, 2}},
        {"ROLL --version", "", {Version, "", 0}},
        {"ROLL --seed -V abcde", "", {Version, "", 0}},
        {"ROLL -h 1D6 | head -n 1",
         "",
         {std::string(UsageBlock.substr(0, UsageBlock.find('\n') + 1)), "", 0}},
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

// What bash's completion offers for a command line whose last word is being typed.
TEST_F(RollerProgram, BashCompletesFromTheCommandLineSoFar) {
    struct Case {
        std::string words;
        std::string offered;
    };
    const std::vector<Case> cases = {
        {"1d", "1D6 1D10"},
        {"2", "2D6"},
        {"--encoding ucs", "UCS-2LE UCS-2BE"},
        {"--encoding = utf-16", "UTF-16LE UTF-16BE UTF-16"},
        {"--seed --encoding cp932 --", "--encoding --json --seed --help --version"},
        {"-", "--encoding --json --seed --help -h --version -V"},
        {"-- 1", "1D6 1D10"},
        {"--seed abcde ''", ""}, // texts are the user's own
        {"1D6 -- ''", ""},
        {"-V ''", ""},
    };
    for (const Case &c : cases) {
        const std::string script = std::string("source '") + TEXTDICE_COMPLETIONS + "/textdice-roll.bash'\n" +
                                   "COMP_WORDS=(textdice-roll " + c.words + ")\n" +
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
                                   "_textdice_roll\necho \"${COMPREPLY[*]}\"";
        EXPECT_EQ(Shell(script), (Outcome{c.offered + "\n", "", 0})) << c.words;
    }
}

// Whatever the bytes, each line of input gets one line of output, and each
// is a JSON object that a strict parser takes.
TEST_F(RollerProgram, JsonLinesAreValidForAnyInput) {
    constexpr std::string_view Bytes{"\0\x01\x1F \"\\\r\x7F\x80\xA0\xC3\xD8\xDC\xE2\xED\xF0\xFF", 16};
    constexpr int LineCount = 3000;
    // Lines of random bytes (no LF among them), of whole units of size unit.
    const auto randomLines = [&](std::size_t unit) {
        std::string input;
        std::uint32_t x = 12345;
        for (int line = 0; line < LineCount; ++line) {
            x = x * 1103515245U + 12345U;
            for (std::uint32_t i = unit * (x >> 27U); i != 0; --i) {
                x = x * 1103515245U + 12345U;
                input.push_back((x >> 30U) == 0 ? static_cast<char>('a' + (x >> 20U) % 26)
                                                : Bytes[(x >> 16U) % Bytes.size()]);
            }
            input.append(unit == 1 ? "\n" : "\n\0"s);
        }
        return input;
    };
    const std::string check = "python3 -c 'import json, sys\n"
                              "objects = [json.loads(line) for line in sys.stdin.buffer]\n"
                              "print(len(objects), all(\"text\" in o for o in objects))'";
    for (const std::string_view encoding : {"UTF-8", "UTF-16LE", "CP932", "ISO-2022-JP"}) {
        const Outcome run = Shell("ROLL --json --encoding " + std::string(encoding) + " 1D10 | " + check,
                                  randomLines(encoding == "UTF-16LE" ? 2 : 1));
        EXPECT_EQ(run.out, std::to_string(LineCount) + " True\n") << encoding << ": " << run.err;
    }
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
