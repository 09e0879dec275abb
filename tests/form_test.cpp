// The session that every window hands its clicks to.
#include "form/form1.h"
#include "form/session.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace textdice::form {
namespace {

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

} // namespace
} // namespace textdice::form
