// The form table against the design as it must stay (data/form1.golden.tsv,
// written by hand from the design, not from the table), and the session that
// every window hands its clicks to.
#include "form/form1.h"
#include "form/session.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <array>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace textdice::form {
namespace {

std::string Utf8(std::u16string_view text) {
    std::string out;
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

// An optional field: "-" when there is nothing.
std::string OrDash(const std::string &text) { return text.empty() ? "-" : text; }

std::string_view KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
        return "label";
    case ControlKind::TextBox:
        return "textbox";
    case ControlKind::CommandButton:
        return "button";
    }
    return "?";
}

std::string ClickName(const Control &control) {
    switch (control.OnClick) {
    case ClickAction::Roll:
        return std::string(InfoOf(control.Roll).Caption);
    case ClickAction::End:
        return "end";
    case ClickAction::None:
        break;
    }
    return "-";
}

// The table in the golden file's form: the window, then one control a line.
std::string PrintedTable() {
    std::ostringstream out;
    out << "Form1\tcaption\t" << Utf8(Form1Caption) << '\n'
        << "Form1\tclient\t" << Form1ClientLeft << '\t' << Form1ClientTop << '\t' << Form1ClientWidth << '\t'
        << Form1ClientHeight << '\n'
        << "Form1\tfont\t" << Utf8(Form1Font.Face) << '\t' << Form1Font.PointSize << '\t' << Form1Font.Weight
        << '\t' << Form1Font.CharSet << '\n'
        << "Form1\tboxes\t" << InputBoxName << '\t' << OutputBoxName << '\n'
        << "name\tkind\tcaption\tleft\ttop\twidth\theight\ttab\tclick\tbackground\tcentred\t"
           "accessible name\tdescribed by\taccessible description\n";
    for (const Control &control : Form1Controls) {
        std::string background = "-";
        if (control.Background) {
            background = std::to_string(control.Background->Red) + ' ' +
                         std::to_string(control.Background->Green) + ' ' +
                         std::to_string(control.Background->Blue);
        }
        out << control.Name << '\t' << KindName(control.Kind) << '\t' << Utf8(control.Caption) << '\t'
            << control.Left << '\t' << control.Top << '\t' << control.Width << '\t' << control.Height << '\t'
            << control.TabIndex << '\t' << ClickName(control) << '\t' << background << '\t'
            << (control.Centered ? "yes" : "no") << '\t' << OrDash(Utf8(control.AccessibleName)) << '\t'
            << OrDash(std::string(control.DescribedBy)) << '\t' << OrDash(Utf8(control.AccessibleDescription))
            << '\n';
    }
    return out.str();
}

// A change to the table is a change to the window on every platform: it must
// be made in the golden file as well, on purpose.
TEST(Form1Table, IsTheDesignAsItMustStay) {
    std::ifstream golden(TEXTDICE_TEST_DATA "/form1.golden.tsv", std::ios::binary);
    ASSERT_TRUE(golden) << "cannot open form1.golden.tsv";
    std::vector<std::string> expected;
    for (std::string line; std::getline(golden, line);) {
        expected.push_back(line);
    }
    std::istringstream printed(PrintedTable());
    std::size_t number = 0;
    for (std::string line; std::getline(printed, line);) {
        ASSERT_LT(number, expected.size()) << "a line more than the golden file: " << line;
        EXPECT_EQ(line, expected[number]) << "line " << number + 1;
        ++number;
    }
    EXPECT_EQ(number, expected.size()) << "lines fewer than the golden file";
}

constexpr std::u16string_view TooShort = u"文字列は５文字以上必要です。";

struct ClickCase {
    std::string_view control;
    std::u16string_view input;
    std::u16string_view output;
    std::u16string_view announcement;
};

const std::vector<ClickCase> RollClicks{
    {"Command1", u"abcde", u" 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5",
     u"1D6: 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"},
    {"Command2", u"abcde", u" 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10",
     u"2D6: 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10"},
    {"Command3", u"ｱｲｳｴｵ", u" 1, 4, 10, 9, 4, 10, 6, 3, 2, 8, 9, 6, 6, 5, 4, 8, 10, 6, 9, 10",
     u"1D10: 1, 4, 10, 9, 4, 10, 6, 3, 2, 8, 9, 6, 6, 5, 4, 8, 10, 6, 9, 10"},
    // The message is said as it is shown, whichever button asked.
    {"Command3", u"abcd", TooShort, TooShort},
    {"Command1", u"", TooShort, TooShort},
};

void ExpectAnswer(const ClickAnswer &answer, const ClickCase &c) {
    ASSERT_TRUE(answer.Output.has_value()) << c.control;
    EXPECT_EQ(*answer.Output, c.output) << c.control;
    EXPECT_EQ(answer.Announcement, c.announcement) << c.control;
    EXPECT_FALSE(answer.EndsProgram) << c.control;
}

// One session answers each click from the text alone: forwards and back, no
// click depends on the ones before it.
TEST(Session, ShowsAndAnnouncesEachRoll) {
    Session session;
    for (const ClickCase &c : RollClicks) {
        ExpectAnswer(session.Click(IndexOf(c.control), c.input), c);
    }
    const std::vector<ClickCase> backwards(RollClicks.rbegin(), RollClicks.rend());
    for (const ClickCase &c : backwards) {
        ExpectAnswer(session.Click(IndexOf(c.control), c.input), c);
    }
}

TEST(Session, TheEndButtonEndsAndOtherControlsDoNothing) {
    Session session;
    const ClickAnswer end = session.Click(IndexOf("Command4"), u"abcde");
    EXPECT_TRUE(end.EndsProgram);
    EXPECT_FALSE(end.Output.has_value());
    EXPECT_TRUE(end.Announcement.empty());
    for (const std::size_t index :
         {IndexOf("Label1"), IndexOf("Text1"), IndexOf("Label2"), IndexOf("Text2"), Form1Controls.size()}) {
        const ClickAnswer nothing = session.Click(index, u"abcde");
        EXPECT_FALSE(nothing.Output.has_value()) << index;
        EXPECT_TRUE(nothing.Announcement.empty()) << index;
        EXPECT_FALSE(nothing.EndsProgram) << index;
    }
}

// Text1 takes a pasted text as one line: every CR and LF removed, each
// alone, in pairs either way and in runs; nothing else touched (a lone
// surrogate and the other separators included).
TEST(PastedLine, RemovesLineBreaksOnly) {
    struct Case {
        // cppcheck-suppress unusedStructMember ; read through cases.at(i)
        std::u16string_view pasted, line;
    };
    constexpr std::array<Case, 8> cases{{
        {u"ab\ncdefghij\nklm", u"abcdefghijklm"},
        {u"ab\r\ncd\re\nf", u"abcdef"},
        {u"\n\r\r\n\nabcde\r\n", u"abcde"},
        {u"\r\n", u""},
        {u"", u""},
        {u"a b\tc\u2028d\u0085e\vf\fg", u"a b\tc\u2028d\u0085e\vf\fg"},
        {u"ドラ\r\nゴン\xD83D", u"ドラゴン\xD83D"},
        {u"abcde", u"abcde"},
    }};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(PastedLine(cases.at(i).pasted), cases.at(i).line) << "case " << i;
    }
}

} // namespace
} // namespace textdice::form
