#include "cli/roller.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace textdice {
namespace {

constexpr std::string_view TooShort = "文字列は５文字以上必要です。";
constexpr std::string_view Abcde1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5";

struct BatchRun {
    int status;
    std::string out;
    std::string err;
};

BatchRun RunBatch(std::optional<DiceKind> kind, const std::string &input) {
    Roller roller(kind);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = roller.RunBatch(in, out, err);
    return {status, out.str(), err.str()};
}

std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (const auto line : lines) {
        text.append(line).push_back('\n');
    }
    return text;
}

TEST(RollerBatch, OneLineOutPerLineInAlignedAroundABadLine) {
    const BatchRun run = RunBatch(DiceKind::OneD6, "abcde\n\xFF\xFE bad\r\nabc\n\nabcdeXYZ");
    EXPECT_EQ(run.out, Lines({Abcde1D6, "", TooShort, TooShort, Abcde1D6}));
    EXPECT_EQ(run.err, "textdice-roll: line 2: not valid UTF-8\n");
    EXPECT_EQ(run.status, 2);
}

TEST(RollerBatch, DropsCarriageReturnsAndALeadingByteOrderMark) {
    const BatchRun run = RunBatch(std::nullopt, "\xEF\xBB\xBF"
                                                "abcde\r\nabcde\r\n\xEF\xBB\xBF"
                                                "bcde\n");
    // Only the very first mark is dropped: a later one is text, U+FEFF (reduced -57).
    EXPECT_EQ(run.out, Lines({"295", "295", "141"}));
    EXPECT_EQ(run.status, 0);
}

TEST(RollerBatch, ExitStatusIsTheWorstOutcome) {
    struct Case {
        std::string input;
        int status;
    };
    for (const Case &c : {Case{"", 0}, Case{"abcde\n", 0}, Case{"abcde\nab\nabcde\n", 1}, Case{"\n", 1},
                          Case{"ab\n\xC3\n", 2},
                          Case{"\xC0\xAF"
                               "abcde\n",
                               2}}) {
        EXPECT_EQ(RunBatch(DiceKind::TwoD6, c.input).status, c.status) << c.input;
    }
}

TEST(RollerBatch, RejectsEveryFormOfInvalidUtf8) {
    // Overlong, encoded surrogate, beyond U+10FFFF, truncated, stray continuation.
    for (const std::string_view bad :
         {"\xC0\x80xxxxx", "\xED\xA0\x80xxxxx", "\xF4\x90\x80\x80xxxxx", "xxxxx\xE3\x81", "xxxxx\x80"}) {
        const BatchRun run = RunBatch(DiceKind::OneD10, std::string(bad) + "\nabcde\n");
        EXPECT_EQ(run.out, Lines({"", " 1, 4, 6, 5, 1, 9, 7, 6, 10, 5, 8, 9, 10, 7, 9, 4, 5, 9, 4, 8"}));
        EXPECT_EQ(run.status, 2);
    }
}

TEST(RollerBatch, AstralCharactersCountAsTwoUnits) {
    // Three characters, six UTF-16 units: long enough.
    const BatchRun run = RunBatch(std::nullopt, "\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8\n"
                                                "\xF0\x9D\x94\xB8\xF0\x9D\x94\xB8\n");
    EXPECT_EQ(run.out, Lines({"-269", TooShort}));
}

TEST(RollerBatch, SeedModePrintsSignedSeeds) {
    const BatchRun run = RunBatch(std::nullopt, "abcde\nｱｲｳｴｵ\nddddd\nabc\n");
    EXPECT_EQ(run.out, Lines({"295", "-205", "0", TooShort}));
    EXPECT_EQ(run.status, 1);
}

TEST(RollerBatch, AVeryLongLineIsOneRequest) {
    const std::string longLine = "abcde" + std::string(1 << 20, 'x');
    const BatchRun run = RunBatch(DiceKind::OneD6, longLine + "\n" + longLine + "\xFF\nabcde");
    EXPECT_EQ(run.out, Lines({Abcde1D6, "", Abcde1D6}));
}

TEST(RollerBatch, LinesAcrossTheReadBufferKeepTheirEnds) {
    // The reader takes 64 KiB at a time: put the three-byte character, the CR and
    // the LF that end the first line on every side of that boundary.
    constexpr std::size_t Boundary = std::size_t{64} * 1024;
    const std::string ending = "\xE3\x81\x82\r\n";
    for (std::size_t shift = 0; shift <= ending.size() + 1; ++shift) {
        const std::string first =
            "abcde" + std::string(Boundary - 5 - ending.size() + shift - 1, 'x') + ending;
        const BatchRun run = RunBatch(DiceKind::OneD6, first + "abcde\n");
        EXPECT_EQ(run.out, Lines({Abcde1D6, Abcde1D6})) << "shift " << shift;
        EXPECT_EQ(run.status, 0) << "shift " << shift;
    }
}

// A terminal hands over one line at a time: every answer must be out before
// the roller waits for the next line, not held until the end of input.
TEST(RollerBatch, AnswersEachLineBeforeReadingTheNext) {
    class OneLineAtATime : public std::streambuf {
    public:
        OneLineAtATime(std::vector<std::string> lines, const std::ostringstream &out)
            : lines_(std::move(lines)), out_(out) {}
        std::vector<std::string> outputSeenAtEachRead;

    protected:
        int_type underflow() override {
            outputSeenAtEachRead.push_back(out_.str());
            if (next_ == lines_.size()) {
                return traits_type::eof();
            }
            std::string &line = lines_[next_++];
            setg(line.data(), line.data(), line.data() + line.size());
            return traits_type::to_int_type(line.front());
        }

    private:
        std::vector<std::string> lines_;
        std::size_t next_ = 0;
        const std::ostringstream &out_;
    };
    std::ostringstream out;
    std::ostringstream err;
    OneLineAtATime source({"abcde\n", "ab\n"}, out);
    std::istream in(&source);
    Roller roller(DiceKind::OneD6);
    EXPECT_EQ(roller.RunBatch(in, out, err), 1);
    EXPECT_EQ(source.outputSeenAtEachRead,
              (std::vector<std::string>{"", Lines({Abcde1D6}), Lines({Abcde1D6, TooShort})}));
}

TEST(RollerTexts, NamesTheBadArgument) {
    Roller roller(DiceKind::OneD6);
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> texts = {"abcde", "\xE3\x81", "ab"};
    EXPECT_EQ(roller.RunTexts(texts, out, err), 2);
    EXPECT_EQ(out.str(), Lines({Abcde1D6, "", TooShort}));
    EXPECT_EQ(err.str(), "textdice-roll: argument 2: not valid UTF-8\n");
}

// The installed program, run through the shell as a script would.
struct Process {
    int status;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Process RunRoller(const std::string &arguments, const std::string &input = "") {
    // Named for the test, so that tests running side by side keep apart.
    const auto stem =
        std::filesystem::path(testing::TempDir()) /
        ("textdice_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    const auto in = stem.string() + ".in";
    const auto out = stem.string() + ".out";
    const auto err = stem.string() + ".err";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string("'") + TEXTDICE_ROLL_PATH + "' " + arguments + " <'" + in +
                                "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(out), ReadFile(err)};
}

TEST(DiceKindFromName, AcceptsTheCaptionsInEitherCase) {
    EXPECT_EQ(DiceKindFromName("1D6"), DiceKind::OneD6);
    EXPECT_EQ(DiceKindFromName("2d6"), DiceKind::TwoD6);
    EXPECT_EQ(DiceKindFromName("1d10"), DiceKind::OneD10);
    for (const char *bad : {"", "1D8", "1D6 ", "D6", "1D100", "3D6"}) {
        EXPECT_EQ(DiceKindFromName(bad), std::nullopt) << bad;
    }
}

TEST(RollerProgram, RollsArgumentsAndStandardInput) {
    EXPECT_EQ(RunRoller("1d6 abcde bacde").out, Lines({Abcde1D6, Abcde1D6}));
    const Process batch = RunRoller("1D6", "abcde\r\nab\n");
    EXPECT_EQ(batch.out, Lines({Abcde1D6, TooShort}));
    EXPECT_EQ(batch.status, 1);
    const Process seeds = RunRoller("--seed あいうえお -- -1234");
    EXPECT_EQ(seeds.out, Lines({"290", "247"}));
    EXPECT_EQ(seeds.status, 0);
}

TEST(RollerProgram, UsageErrorsExitWithTwoAndExplain) {
    for (const char *arguments : {"1D8 abcde", "--bogus 1D6", ""}) {
        const Process run = RunRoller(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_TRUE(run.out.empty()) << arguments;
        EXPECT_TRUE(run.err.starts_with("textdice-roll: ")) << arguments;
        EXPECT_NE(run.err.find("usage: textdice-roll KIND [TEXT...]"), std::string::npos) << arguments;
    }
}

TEST(RollerProgram, HelpAndVersionSucceed) {
    const Process help = RunRoller("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("KIND"), std::string::npos);
    const Process version = RunRoller("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("textdice-roll ")) << version.out;
}

TEST(RollerProgram, BadArgumentGetsAnEmptyLine) {
    const Process run = RunRoller("2D6 \"$(printf '\\377')\" abcde");
    EXPECT_EQ(run.out, Lines({"", " 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10"}));
    EXPECT_EQ(run.err, "textdice-roll: argument 1: not valid UTF-8\n");
    EXPECT_EQ(run.status, 2);
}

} // namespace
} // namespace textdice
