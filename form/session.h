// One window's session: the program's one generator, and what a click on a
// control of Form1 shows and says. Every front end (Qt, Win32, the web page)
// holds to this contract:
//
// - One generator: a front end keeps one Session for the life of its window,
//   and makes no generator of its own.
// - A click is by the control's index in Form1Controls, with Text1's text as
//   it is at that moment, in UTF-16 code units, untouched. The front end does
//   what the answer says and nothing more.
// - What is shown: Output replaces the whole of Text2 (a roll line or the
//   too-short message). Nothing else in the window changes; Text1 keeps its
//   text.
// - What is said: every answer is announced to assistive technology, the
//   same answer twice included, in the same words on every platform: a roll
//   line after its kind's caption ("<caption>: 1, 3, …"), since the line
//   alone does not say which dice gave it; the too-short message as it is.
//   Nothing else is announced.
// - The focus stays where it is: a click moves it nowhere, so the answer
//   reaches a screen reader through the announcement.
// - Text1 is one line: line breaks pasted into it (CR, LF, CRLF)
//   are removed, not replaced, as HTML does for an input box (PastedLine).
// - Keys: Space, Enter and keypad Enter click the focused button, once per
//   press however long the key is held; Enter in a text box clicks nothing,
//   since no button is a default.
// - The End button ends the program at once; so does closing the window.
#pragma once

#include "engine/roll_list.h"
#include "form/form1.h"
#include "runtime/runtime_services.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace textdice::form {

// What a front end does after a click.
struct ClickAnswer {
    std::optional<std::u16string> Output; // Text2's new text; none when Text2 keeps its own
    std::u16string Announcement;          // what assistive technology is told; empty with no Output
    bool EndsProgram = false;
};

// What is announced of output, the answer to a click on a roll button of
// kind.
inline std::u16string AnnouncementOf(DiceKind kind, std::u16string_view output) {
    if (output == TooShortMessage) {
        return std::u16string(output);
    }
    const std::string_view caption = InfoOf(kind).Caption;
    std::u16string announcement(caption.begin(), caption.end()); // ASCII: each byte is its own unit
    announcement += u':';
    announcement += output; // the line begins with its blank: "<caption>: 1, 3, …"
    return announcement;
}

// Text pasted into Text1 as the box takes it: without its line breaks.
inline std::u16string PastedLine(std::u16string_view pasted) {
    std::u16string line;
    line.reserve(pasted.size());
    for (const char16_t unit : pasted) {
        if (unit != u'\r' && unit != u'\n') {
            line += unit;
        }
    }
    return line;
}

class Session {
public:
    // Clicks the control at index in Form1Controls with input as Text1's
    // text. A control that is not a button, or an index past the table,
    // does nothing.
    ClickAnswer Click(std::size_t index, std::u16string_view input) {
        if (index >= Form1Controls.size()) {
            return {};
        }
        const Control &control = Form1Controls[index];
        switch (control.OnClick) {
        case ClickAction::Roll: {
            std::u16string output = RollRequest(input, control.Roll, random_);
            std::u16string announcement = AnnouncementOf(control.Roll, output);
            return {.Output = std::move(output), .Announcement = std::move(announcement)};
        }
        case ClickAction::End:
            return {.Output = std::nullopt, .Announcement = {}, .EndsProgram = true};
        case ClickAction::None:
            break;
        }
        return {};
    }

private:
    RuntimeRandom random_; // the program's one generator
};

} // namespace textdice::form
