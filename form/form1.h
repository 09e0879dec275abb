// Form1, the program's one window, as data: every control with its caption,
// geometry in twips and tab index, the window's caption and client size, the
// controls' font and the output box's colour, and what follows from them
// (pixel rectangles, the first focus, the font's candidates). No toolkit here:
// each front end (Qt, Win32, the web page) draws this one table and hands its
// clicks to a Session (form/session.h).
#pragma once

#include "engine/roll_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace textdice::form {

// Twips, the form design's unit: 1440 to the inch, so 15 to a pixel at 96 dpi,
// and 20 to a point.
inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPoint = 20;
inline constexpr int StandardDpi = 96;

// Twips to pixels at dpi dots per inch, to the nearest pixel: the one
// conversion that all geometry goes through. At 96 dpi these are Qt's
// device-independent pixels and CSS pixels alike.
constexpr int PixelsFromTwips(int twips, int dpi = StandardDpi) {
    return (twips * dpi + TwipsPerInch / 2) / TwipsPerInch;
}

// A rectangle in pixels, in the client area.
struct PixelRect {
    int Left, Top, Width, Height;
    friend constexpr bool operator==(const PixelRect &, const PixelRect &) = default;
};

enum class ControlKind : std::uint8_t { Label, TextBox, CommandButton };

struct Rgb {
    std::uint8_t Red, Green, Blue;
    friend constexpr bool operator==(const Rgb &, const Rgb &) = default;
};

// What a click on a command button does.
enum class ClickAction : std::uint8_t { None, Roll, End };

struct Control {
    std::string_view Name;
    ControlKind Kind;
    std::u16string_view Caption;  // a label's or button's caption, a text box's initial text
    int Left, Top, Width, Height; // in twips, in the client area
    int TabIndex;
    ClickAction OnClick = ClickAction::None;
    DiceKind Roll = DiceKind::OneD6;      // the kind a Roll button asks for
    std::u16string_view AccessibleName{}; // for assistive technology, where the caption says nothing
    std::string_view DescribedBy{};       // the label whose caption describes this one
    // What assistive technology says of the control: the describing label's
    // words without what means nothing read aloud (an arrow, a wide space).
    std::u16string_view AccessibleDescription{};
    std::optional<Rgb> Background{}; // none: the system's colour
    bool Centered = false;           // a label's text is centred
};

// The window's name, as the page's id for it and Qt's object name.
inline constexpr std::string_view FormName = "Form1";
inline constexpr std::u16string_view Form1Caption = u"ポルメナ";
inline constexpr int Form1ClientWidth = 7344; // twips
inline constexpr int Form1ClientHeight = 2628;
// Where the design placed the client area on the screen; a front end may
// leave placement to the system instead.
inline constexpr int Form1ClientLeft = 1020;
inline constexpr int Form1ClientTop = 2856;

// Every control's font: a Japanese gothic at 9 points, normal weight.
struct FontSpec {
    std::u16string_view Face;
    int PointSize;
    int Weight;  // 400 is normal
    int CharSet; // 128: Japanese (Shift JIS)
};
inline constexpr FontSpec Form1Font{u"ＭＳ ゴシック", 9, 400, 128};

// The families to draw with, tried in order: the face itself, then the faces
// Windows has under other names, then the Japanese gothics of Linux
// (IPAGothic first: it is drawn to the same metrics).
inline constexpr std::array<std::u16string_view, 6> Form1FontCandidates{
    Form1Font.Face, u"MS Gothic", u"Yu Gothic", u"Meiryo", u"IPAGothic", u"Noto Sans CJK JP"};

// The font's height in pixels at dpi (its em, 12 pixels at 96 dpi), through
// the same rounding as every other length.
constexpr int FontPixelSize(int dpi = StandardDpi) {
    return PixelsFromTwips(Form1Font.PointSize * TwipsPerPoint, dpi);
}

// Text2, the output, is silver: the only sign that it is not for typing. All
// other colours are the system's.
inline constexpr Rgb Silver{192, 192, 192};

// From the top of the window to the bottom. The wide gaps are ideographic spaces.
// One control a row or two, as the table reads.
// clang-format off
inline constexpr std::array<Control, 8> Form1Controls{{
    {.Name = "Label1", .Kind = ControlKind::Label, .Caption = u"テキストからポルメナ　Ver.1.01　ぬめろ",
     .Left = 480, .Top = 120, .Width = 6372, .Height = 252, .TabIndex = 6, .Centered = true},
    {.Name = "Text1", .Kind = ControlKind::TextBox, .Caption = u"",
     .Left = 360, .Top = 480, .Width = 6612, .Height = 612, .TabIndex = 4,
     .AccessibleName = u"入力文字列", .DescribedBy = "Label2",
     .AccessibleDescription = u"任意の文字列を入力後、望むダイスのボタンを押して下さい"},
    {.Name = "Label2", .Kind = ControlKind::Label, .Caption = u"↑　任意の文字列を入力後、望むダイスのボタンを押して下さい",
     .Left = 360, .Top = 1200, .Width = 6612, .Height = 252, .TabIndex = 7, .Centered = true},
    {.Name = "Command1", .Kind = ControlKind::CommandButton, .Caption = u"1D6",
     .Left = 360, .Top = 1560, .Width = 1092, .Height = 372, .TabIndex = 0,
     .OnClick = ClickAction::Roll, .Roll = DiceKind::OneD6},
    {.Name = "Command2", .Kind = ControlKind::CommandButton, .Caption = u"2D6",
     .Left = 1680, .Top = 1560, .Width = 1092, .Height = 372, .TabIndex = 1,
     .OnClick = ClickAction::Roll, .Roll = DiceKind::TwoD6},
    {.Name = "Command3", .Kind = ControlKind::CommandButton, .Caption = u"1D10",
     .Left = 3000, .Top = 1560, .Width = 1092, .Height = 372, .TabIndex = 2,
     .OnClick = ClickAction::Roll, .Roll = DiceKind::OneD10},
    {.Name = "Command4", .Kind = ControlKind::CommandButton, .Caption = u"終了",
     .Left = 5880, .Top = 1560, .Width = 1092, .Height = 372, .TabIndex = 3,
     .OnClick = ClickAction::End},
    {.Name = "Text2", .Kind = ControlKind::TextBox, .Caption = u"",
     .Left = 360, .Top = 2160, .Width = 6612, .Height = 264, .TabIndex = 5,
     .AccessibleName = u"ダイスの結果", .Background = Silver},
}};
// clang-format on

// The box that a roll reads and the box that it fills.
inline constexpr std::string_view InputBoxName = "Text1";
inline constexpr std::string_view OutputBoxName = "Text2";

// The control of that name.
// Asked at compile time, a name that is not there fails the build.
// (No std::ranges algorithms here: the web build's libc++ lacks them.)
[[noreturn]] inline void NoSuchControl() { std::abort(); }
constexpr const Control &ControlNamed(std::string_view name) {
    const auto *found = std::find_if(Form1Controls.begin(), Form1Controls.end(),
                                     [name](const Control &control) { return control.Name == name; });
    if (found == Form1Controls.end()) {
        NoSuchControl();
    }
    return *found;
}

// The control's index in Form1Controls, by which a click names it.
constexpr std::size_t IndexOf(std::string_view name) {
    return static_cast<std::size_t>(&ControlNamed(name) - Form1Controls.data());
}

// The controls in tab order (ascending tab index). Labels are listed too: a
// front end skips what cannot take focus.
constexpr std::array<const Control *, Form1Controls.size()> ControlsInTabOrder() {
    std::array<const Control *, Form1Controls.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) { // insertion by tab index
        std::size_t at = i;
        for (; at > 0 && order[at - 1]->TabIndex > Form1Controls[i].TabIndex; --at) {
            order[at] = order[at - 1];
        }
        order[at] = &Form1Controls[i];
    }
    return order;
}

// Labels show text; everything else takes the focus.
constexpr bool TakesFocus(const Control &control) { return control.Kind != ControlKind::Label; }

// The control that has the focus when the window opens: the first in tab
// order that can take it.
constexpr const Control &FirstFocus() {
    constexpr auto order = ControlsInTabOrder();
    const auto *first =
        std::find_if(order.begin(), order.end(), [](const Control *control) { return TakesFocus(*control); });
    if (first == order.end()) {
        NoSuchControl();
    }
    return **first;
}

// The control's place in the client area, in pixels at dpi.
constexpr PixelRect PixelRectOf(const Control &control, int dpi = StandardDpi) {
    return {PixelsFromTwips(control.Left, dpi), PixelsFromTwips(control.Top, dpi),
            PixelsFromTwips(control.Width, dpi), PixelsFromTwips(control.Height, dpi)};
}

// The client area's size in pixels at dpi, at the origin.
constexpr PixelRect ClientRect(int dpi = StandardDpi) {
    return {0, 0, PixelsFromTwips(Form1ClientWidth, dpi), PixelsFromTwips(Form1ClientHeight, dpi)};
}

namespace detail {

constexpr bool NamesAndTabIndexesUnique() {
    for (std::size_t i = 0; i < Form1Controls.size(); ++i) {
        for (std::size_t j = i + 1; j < Form1Controls.size(); ++j) {
            if (Form1Controls[i].Name == Form1Controls[j].Name ||
                Form1Controls[i].TabIndex == Form1Controls[j].TabIndex) {
                return false;
            }
        }
    }
    return true;
}

// A caption in ASCII, unit for unit.
constexpr bool SameText(std::u16string_view units, std::string_view ascii) {
    return std::equal(units.begin(), units.end(), ascii.begin(), ascii.end(),
                      [](char16_t unit, char byte) { return unit == static_cast<unsigned char>(byte); });
}

constexpr bool InsideClientArea(const Control &control) {
    return control.Left >= 0 && control.Top >= 0 && control.Width > 0 && control.Height > 0 &&
           control.Left + control.Width <= Form1ClientWidth &&
           control.Top + control.Height <= Form1ClientHeight;
}

constexpr bool IsLabel(std::string_view name) {
    return std::any_of(Form1Controls.begin(), Form1Controls.end(), [name](const Control &control) {
        return control.Name == name && control.Kind == ControlKind::Label;
    });
}

// A description is the describing label's caption or its end: the words, not
// what comes before them.
constexpr bool DescriptionFromLabel(const Control &control) {
    if (control.DescribedBy.empty()) {
        return control.AccessibleDescription.empty();
    }
    return IsLabel(control.DescribedBy) && !control.AccessibleDescription.empty() &&
           ControlNamed(control.DescribedBy).Caption.ends_with(control.AccessibleDescription);
}

constexpr bool EveryControl(bool (*check)(const Control &)) {
    return std::all_of(Form1Controls.begin(), Form1Controls.end(), check);
}

} // namespace detail

static_assert(detail::NamesAndTabIndexesUnique(), "two controls share a name or a tab index");
static_assert(detail::EveryControl(detail::InsideClientArea), "a control reaches outside the client area");
static_assert(detail::EveryControl([](const Control &control) {
                  return control.OnClick != ClickAction::Roll ||
                         detail::SameText(control.Caption, InfoOf(control.Roll).Caption);
              }),
              "a roll button's caption differs from its kind's");
static_assert(detail::EveryControl([](const Control &control) {
                  return (control.OnClick == ClickAction::None) ==
                         (control.Kind != ControlKind::CommandButton);
              }),
              "only command buttons, and every one, do something on a click");
static_assert(detail::EveryControl(detail::DescriptionFromLabel), "a description is not its label's words");
static_assert(ControlNamed(InputBoxName).Kind == ControlKind::TextBox &&
                  ControlNamed(OutputBoxName).Kind == ControlKind::TextBox,
              "the input and the output are text boxes");
static_assert(FirstFocus().Name == "Command1");
static_assert(FontPixelSize() == 12 && FontPixelSize(144) == 18);

} // namespace textdice::form
