// The Win32 window in this process, driven through its messages: geometry
// from the form table, the first focus, the arrow keys among the buttons,
// what assistive technology reads of Text1, and each answer handed to the
// announcer. Runs under Wine on a display (scripts/test-windows.sh).
#include "form/readable_colours.h"
#include "ui/win32/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <oleacc.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace textdice::win32 {
namespace {

using namespace std::chrono_literals;

class RecordingAnnouncer final : public Announcer {
public:
    void Announce(HWND output, const std::wstring &text) override { heard.emplace_back(output, text); }
    std::vector<std::pair<HWND, std::wstring>> heard;
};

// Runs the message loop as Form1::Run does (the dialog keys first) until done
// holds or the deadline passes; whether done held.
template <typename Done> bool PumpUntil(HWND dialog, Done done, std::chrono::milliseconds deadline = 30s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            if (message.message == WM_QUIT) {
                continue; // the 終了 button's; the test goes on
            }
            if (!IsWindow(dialog) || IsDialogMessageW(dialog, &message) == 0) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        if (done()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

class Win32Window : public testing::Test {
protected:
    void SetUp() override {
        ShowWindow(form_.Window(), SW_SHOWNORMAL);
        SetForegroundWindow(form_.Window());
        ASSERT_TRUE(PumpUntil(form_.Window(), [this] { return IsWindowVisible(form_.Window()) != 0; }));
    }

    // A key pressed where the focus is, through the message loop.
    bool Press(UINT key, HWND expectedFocus) {
        PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
        PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
        return PumpUntil(
            form_.Window(), [expectedFocus] { return GetFocus() == expectedFocus; }, 10s);
    }

    RecordingAnnouncer announcer_;
    Form1 form_{GetModuleHandleW(nullptr), announcer_};
};

TEST_F(Win32Window, ClientAreaAndControlsArePlacedAsTheTableSays) {
    const int dpi = static_cast<int>(GetDpiForWindow(form_.Window()));
    RECT client{};
    GetClientRect(form_.Window(), &client);
    EXPECT_EQ((form::PixelRect{0, 0, client.right, client.bottom}), form::ClientRect(dpi));
    for (const form::Control &control : form::Form1Controls) {
        RECT place{};
        GetWindowRect(form_.Control(control.Name), &place);
        MapWindowPoints(nullptr, form_.Window(), reinterpret_cast<POINT *>(&place), 2);
        EXPECT_EQ(
            (form::PixelRect{place.left, place.top, place.right - place.left, place.bottom - place.top}),
            form::PixelRectOf(control, dpi))
            << control.Name;
    }
}

TEST_F(Win32Window, ArrowKeysMoveAmongTheButtonsAndWrapAround) {
    const std::array<HWND, 4> buttons{form_.Control("Command1"), form_.Control("Command2"),
                                      form_.Control("Command3"), form_.Control("Command4")};
    SetFocus(buttons[0]);
    ASSERT_EQ(GetFocus(), buttons[0]);
    for (const UINT key : {VK_RIGHT, VK_DOWN}) {
        for (std::size_t step = 1; step <= 4; ++step) { // the fourth step wraps to Command1
            EXPECT_TRUE(Press(key, buttons.at(step % 4))) << "key " << key << ", step " << step;
        }
    }
    for (const UINT key : {VK_LEFT, VK_UP}) {
        for (std::size_t step = 1; step <= 4; ++step) {
            EXPECT_TRUE(Press(key, buttons.at((4 - step) % 4))) << "key " << key << ", step " << step;
        }
    }
    // In the input box the arrows move the caret, not the focus.
    HWND text1 = form_.Control("Text1");
    SetFocus(text1);
    SetWindowTextW(text1, L"abcde");
    SendMessageW(text1, EM_SETSEL, 0, 0);
    EXPECT_TRUE(Press(VK_RIGHT, text1));
    EXPECT_TRUE(PumpUntil(form_.Window(),
                          [text1] { return SendMessageW(text1, EM_GETSEL, 0, 0) == MAKELRESULT(1, 1); }));
    EXPECT_EQ(GetFocus(), text1);
}

TEST_F(Win32Window, EachAnswerIsAnnouncedFromTheOutputBoxAndTheFocusStays) {
    HWND text1 = form_.Control("Text1");
    HWND text2 = form_.Control("Text2");
    struct Case {
        const wchar_t *input;
        std::string_view button;
        std::wstring answer;
        std::wstring said;
    };
    // A line is said after its kind, the message as it is.
    const std::vector<Case> cases{
        {L"abcde", "Command1", L" 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5",
         L"1D6: 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"},
        {L"abcde", "Command2", L" 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10",
         L"2D6: 4, 7, 7, 8, 9, 10, 10, 9, 9, 8, 7, 4, 7, 7, 4, 8, 9, 8, 5, 10"},
        {L"abcd", "Command3", L"文字列は５文字以上必要です。", L"文字列は５文字以上必要です。"},
        // The same answer twice is announced twice: the user pressed again.
        {L"abcd", "Command3", L"文字列は５文字以上必要です。", L"文字列は５文字以上必要です。"},
    };
    std::size_t expected = 0;
    for (const Case &c : cases) {
        SetWindowTextW(text1, c.input);
        HWND button = form_.Control(c.button);
        SetFocus(button);
        SendMessageW(button, BM_CLICK, 0, 0);
        ++expected;
        ASSERT_TRUE(PumpUntil(form_.Window(), [&] { return announcer_.heard.size() >= expected; }));
        EXPECT_EQ(announcer_.heard.size(), expected);
        EXPECT_EQ(announcer_.heard.back(), std::make_pair(text2, c.said)) << c.button;
        EXPECT_EQ(TextOf(text2), c.answer);
        EXPECT_EQ(GetFocus(), button);
    }
    // 終了 says nothing: it ends the program.
    SendMessageW(form_.Control("Command4"), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntil(form_.Window(), [this] { return IsWindow(form_.Window()) == 0; }));
    EXPECT_EQ(announcer_.heard.size(), expected);
}

// The caption and the task bar show the program's icon, each in its size for
// the window's DPI and in 32-bit colour: the disc opaque white, the corners
// transparent (the test program carries the icon as textdice.exe does).
TEST_F(Win32Window, SmallAndBigIconsAreThePictureInTheirSizes) {
    const UINT dpi = GetDpiForWindow(form_.Window());
    for (const auto &[kind, metric] : {std::pair{ICON_SMALL, SM_CXSMICON}, std::pair{ICON_BIG, SM_CXICON}}) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): WM_GETICON answers with the handle
        auto *icon = reinterpret_cast<HICON>(SendMessageW(form_.Window(), WM_GETICON, kind, 0));
        ASSERT_NE(icon, nullptr) << "icon " << kind;
        ICONINFO info{};
        ASSERT_NE(GetIconInfo(icon, &info), 0);
        const int size = GetSystemMetricsForDpi(metric, dpi);
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size) << "icon " << kind;
        EXPECT_EQ(colour.bmHeight, size) << "icon " << kind;

        BITMAPINFO format{};
        format.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
        HDC screen = GetDC(nullptr);
        const int rows = GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(size), pixels.data(), &format,
                                   DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        ASSERT_EQ(rows, size);
        const auto pixel = [&](int x, int y) {
            return pixels.at((static_cast<std::size_t>(y) * static_cast<std::size_t>(size)) +
                             static_cast<std::size_t>(x));
        };
        EXPECT_EQ(pixel(0, 0) >> 24U, 0U) << "icon " << kind << ": the corner is transparent";
        EXPECT_EQ(pixel(size / 2, size / 4), 0xFFFFFFFFU) << "icon " << kind << ": the disc is opaque white";
    }
}

// Whether this system's oleacc keeps what IAccPropServices is told (Windows
// does; Wine answers E_NOTIMPL).
bool KeepsAnnotations() {
    IAccPropServices *services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void **>(&services)))) {
        return false;
    }
    HWND scratch =
        CreateWindowExW(0, WC_STATICW, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const HRESULT result = services->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                    PROPID_ACC_NAME, L"probe");
    services->ClearHwndProps(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME, 1);
    DestroyWindow(scratch);
    services->Release();
    return result != E_NOTIMPL;
}

// What a screen reader asks the input box for (through MSAA, from which UI
// Automation's proxy takes it): its name and the words of the label under it.
TEST_F(Win32Window, Text1HasItsAccessibleNameAndDescription) {
    const form::Control &text1 = form::ControlNamed(form::InputBoxName);
    ASSERT_FALSE(text1.AccessibleDescription.empty());
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    if (!KeepsAnnotations()) {
        CoUninitialize();
        GTEST_SKIP() << "this system keeps no accessibility annotations (Wine's oleacc does not)";
    }
    IAccessible *accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(form_.Control(text1.Name), static_cast<DWORD>(OBJID_CLIENT),
                                         __uuidof(IAccessible), reinterpret_cast<void **>(&accessible)),
              S_OK);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto property = [&](HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR *)) {
        BSTR value = nullptr;
        std::wstring text;
        // cppcheck-suppress knownConditionTrueFalse ; the call through get fills value
        if (SUCCEEDED((accessible->*get)(self, &value)) && value != nullptr) {
            text.assign(value, SysStringLen(value));
        }
        SysFreeString(value);
        return text;
    };
    // The window names its controls once it has been drawn.
    EXPECT_TRUE(PumpUntil(form_.Window(),
                          [&] { return property(&IAccessible::get_accName) == Wide(text1.AccessibleName); }))
        << "name: " << testing::PrintToString(property(&IAccessible::get_accName));
    EXPECT_EQ(property(&IAccessible::get_accDescription), Wide(text1.AccessibleDescription));
    EXPECT_EQ(property(&IAccessible::get_accHelp), Wide(text1.AccessibleDescription));
    accessible->Release();
    CoUninitialize();
}

// The system's colours that a scheme sets: the boxes, their text, the face
// and the buttons' text.
constexpr std::array<int, 4> SchemeIndexes{COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT};
using SchemeValues = std::array<COLORREF, SchemeIndexes.size()>;

bool SetScheme(const SchemeValues &values) {
    return SetSysColors(static_cast<int>(values.size()), SchemeIndexes.data(), values.data()) != 0;
}

// The scheme's colours as they were, once the test ends (Wine keeps them for
// the session).
class KeepScheme {
public:
    KeepScheme() {
        for (std::size_t i = 0; i < SchemeIndexes.size(); ++i) {
            saved_.at(i) = GetSysColor(SchemeIndexes.at(i));
        }
    }
    ~KeepScheme() { SetScheme(saved_); }
    KeepScheme(const KeepScheme &) = delete;
    KeepScheme &operator=(const KeepScheme &) = delete;
    KeepScheme(KeepScheme &&) = delete;
    KeepScheme &operator=(KeepScheme &&) = delete;

private:
    SchemeValues saved_{};
};

form::Rgb ToRgb(COLORREF colour) { return {GetRValue(colour), GetGValue(colour), GetBValue(colour)}; }

// What Text2 is painted with, as its edit control asks its parent.
form::BoxColours Text2Colours(HWND window, HWND text2) {
    HDC dc = CreateCompatibleDC(nullptr);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): WM_CTLCOLOREDIT answers with the brush
    auto *brush = reinterpret_cast<HBRUSH>(
        SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(text2)));
    LOGBRUSH painted{};
    GetObjectW(brush, sizeof painted, &painted);
    const form::BoxColours colours{ToRgb(GetBkColor(dc)), ToRgb(GetTextColor(dc))};
    DeleteDC(dc);
    EXPECT_EQ(ToRgb(painted.lbColor), colours.Background) << "the brush and the background differ";
    return colours;
}

// Under the system's colours, changed while the window is open: Text2's text
// reads at 7:1 where the system's own text reads so on its boxes, else at
// 5:1; Text2 stands out from Text1 and the face; silver with the system's text
// under Windows' light colours and the high contrast white scheme. As drawn,
// too: a pixel of Text2, empty, is its background.
TEST_F(Win32Window, Text2ReadsUnderDarkAndHighContrastSchemes) {
    struct Scheme {
        const char *name;
        COLORREF window;
        COLORREF text;
        COLORREF face;
        bool keepsSilver;
    };
    const std::array<Scheme, 6> schemes{{
        {"light, as Windows' default", RGB(255, 255, 255), RGB(0, 0, 0), RGB(240, 240, 240), true},
        {"dark", RGB(32, 32, 32), RGB(255, 255, 255), RGB(43, 43, 43), false},
        {"high contrast black", RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), false},
        {"high contrast yellow on black", RGB(0, 0, 0), RGB(255, 255, 0), RGB(0, 0, 0), false},
        {"high contrast white", RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), true},
        {"grey text, 5.9:1, on a grey face", RGB(255, 255, 255), RGB(100, 100, 100), RGB(175, 175, 175),
         false},
    }};
    const KeepScheme restore;
    HWND text2 = form_.Control("Text2");
    SetWindowTextW(text2, L"");
    constexpr form::Rgb Silver{192, 192, 192};
    for (const Scheme &scheme : schemes) {
        ASSERT_TRUE(SetScheme({scheme.window, scheme.text, scheme.face, scheme.text})) << scheme.name;
        const form::Rgb text = ToRgb(scheme.text);
        const form::Rgb boxes = ToRgb(scheme.window);
        const form::Rgb face = ToRgb(scheme.face);
        // The window follows the change (WM_SYSCOLORCHANGE) and repaints.
        EXPECT_TRUE(PumpUntil(form_.Window(), [&] {
            const form::BoxColours colours = Text2Colours(form_.Window(), text2);
            return (colours == form::BoxColours{Silver, text}) == scheme.keepsSilver;
        })) << scheme.name;
        const form::BoxColours colours = Text2Colours(form_.Window(), text2);
        const double aim = form::ContrastRatio(text, boxes) >= 7 ? 7 : 5;
        EXPECT_GE(form::ContrastRatio(colours.Text, colours.Background), aim) << scheme.name;
        EXPECT_GE(form::ContrastRatio(colours.Background, boxes), form::MinBoxContrast) << scheme.name;
        EXPECT_GE(form::ContrastRatio(colours.Background, face), form::MinBoxContrast) << scheme.name;
        EXPECT_EQ((colours == form::BoxColours{Silver, text}), scheme.keepsSilver) << scheme.name;
        RECT client{};
        GetClientRect(text2, &client);
        EXPECT_TRUE(PumpUntil(form_.Window(), [&] {
            RedrawWindow(text2, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            HDC dc = GetDC(text2);
            const COLORREF pixel = GetPixel(dc, client.right - 2, client.bottom / 2);
            ReleaseDC(text2, dc);
            return pixel != CLR_INVALID && ToRgb(pixel) == colours.Background;
        })) << scheme.name;
    }
}

// High contrast turned on asks 7:1 even of colours whose own text reads less
// on its boxes: grey text at 5.9:1 on white, on a face that leaves black text
// only the shades between 5:1 and 7:1.
TEST_F(Win32Window, HighContrastAsksSevenToOne) {
    const KeepScheme restore;
    ASSERT_TRUE(SetScheme({RGB(255, 255, 255), RGB(100, 100, 100), RGB(175, 175, 175), RGB(100, 100, 100)}));
    HWND text2 = form_.Control("Text2");
    const auto readsAtSeven = [&] {
        const form::BoxColours colours = Text2Colours(form_.Window(), text2);
        return form::ContrastRatio(colours.Text, colours.Background) >= 7;
    };
    HIGHCONTRASTW before{sizeof before, 0, nullptr};
    ASSERT_NE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof before, &before, 0), 0);
    if ((before.dwFlags & HCF_HIGHCONTRASTON) != 0) {
        GTEST_SKIP() << "high contrast is on already";
    }
    ASSERT_TRUE(PumpUntil(form_.Window(), [&] { return !readsAtSeven(); }));
    HIGHCONTRASTW on{sizeof on, HCF_HIGHCONTRASTON, nullptr};
    if (SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof on, &on, SPIF_SENDCHANGE) == 0) {
        GTEST_SKIP() << "this system does not turn high contrast on";
    }
    HIGHCONTRASTW now{sizeof now, 0, nullptr};
    SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof now, &now, 0);
    const bool turnedOn = (now.dwFlags & HCF_HIGHCONTRASTON) != 0;
    const bool sevenToOne = turnedOn && PumpUntil(form_.Window(), readsAtSeven);
    SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof before, &before, SPIF_SENDCHANGE);
    if (!turnedOn) {
        GTEST_SKIP() << "this system keeps high contrast off";
    }
    EXPECT_TRUE(sevenToOne);
    // Off again: the usual aim.
    EXPECT_TRUE(PumpUntil(form_.Window(), [&] { return !readsAtSeven(); }));
}

// Enter held on a button presses it once, as Space does: the system repeats
// the WM_KEYDOWN (bit 30 set) until the release, and Run's loop passes each
// message through DialogKey.
TEST_F(Win32Window, AHeldKeyPressesTheButtonOnce) {
    HWND button = form_.Control("Command1");
    SetWindowTextW(form_.Control("Text1"), L"abcde");
    for (const UINT key : {VK_RETURN, VK_SPACE}) {
        SetFocus(button);
        ASSERT_EQ(GetFocus(), button);
        const std::size_t before = announcer_.heard.size();
        PostMessageW(button, WM_KEYDOWN, key, 1);
        for (int repeat = 0; repeat < 5; ++repeat) {
            PostMessageW(button, WM_KEYDOWN, key, 0x40000001);
        }
        PostMessageW(button, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) { // all posted: the queue drains
            if (!form_.DialogKey(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        EXPECT_EQ(announcer_.heard.size() - before, 1U) << "key " << key;
        EXPECT_EQ(GetFocus(), button) << "key " << key;
    }
}

// Puts text on the clipboard as a program copying it would; whether it took.
bool CopyText(HWND owner, std::wstring_view text) {
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (data == nullptr) {
        return false;
    }
    auto *units = static_cast<wchar_t *>(GlobalLock(data));
    text.copy(units, text.size());
    units[text.size()] = L'\0';
    GlobalUnlock(data);
    if (OpenClipboard(owner) == 0) {
        GlobalFree(data);
        return false;
    }
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    CloseClipboard();
    if (!taken) {
        GlobalFree(data);
    }
    return taken;
}

// Text1 is one line: a paste, by message or by Ctrl+V, goes in at the caret
// without its line breaks, undo takes it back, and a roll reads the text as
// the box shows it. A single-line EDIT alone would keep the first line.
TEST_F(Win32Window, APasteIntoText1LeavesOutItsLineBreaks) {
    HWND text1 = form_.Control("Text1");
    HWND text2 = form_.Control("Text2");
    SetFocus(text1);
    for (const bool byKey : {false, true}) {
        ASSERT_TRUE(CopyText(form_.Window(), L"ab\r\ncdefghij\nklm\r"));
        SetWindowTextW(text1, L"<>");
        SendMessageW(text1, EM_SETSEL, 1, 1);
        if (byKey) {
            SendMessageW(text1, WM_CHAR, 0x16, 1); // Ctrl+V
        } else {
            SendMessageW(text1, WM_PASTE, 0, 0);
        }
        EXPECT_EQ(TextOf(text1), L"<abcdefghijklm>") << "by key: " << byKey;
        EXPECT_EQ(SendMessageW(text1, EM_GETSEL, 0, 0), MAKELRESULT(14, 14)) << "by key: " << byKey;
        SendMessageW(text1, EM_UNDO, 0, 0);
        EXPECT_EQ(TextOf(text1), L"<>") << "by key: " << byKey;
    }
    ASSERT_TRUE(CopyText(form_.Window(), L"ab\ncdefghij\nklm"));
    SetWindowTextW(text1, L"");
    SendMessageW(text1, WM_PASTE, 0, 0);
    SendMessageW(form_.Control("Command1"), BM_CLICK, 0, 0);
    EXPECT_EQ(TextOf(text2),
              Wide(*form::Session().Click(form::IndexOf("Command1"), u"abcdefghijklm").Output));
}

// Run shows the window with the focus on the table's first focus, and 終了
// ends the loop with status 0.
TEST(Win32WindowRun, FocusStartsOnTheFirstFocusAndTheEndButtonEndsTheLoop) {
    RecordingAnnouncer announcer;
    Form1 form(GetModuleHandleW(nullptr), announcer);
    static HWND first = nullptr;
    static HWND focusAtStart = nullptr;
    static HWND endButton = nullptr;
    first = form.Control(form::FirstFocus().Name);
    endButton = form.Control("Command4");
    // Once the loop runs: note the focus, then press 終了.
    SetTimer(form.Window(), 0x7E57, 200, [](HWND window, UINT, UINT_PTR timer, DWORD) {
        static int ticks = 0;
        if (GetFocus() == nullptr && ++ticks < 150) {
            return; // not yet activated; at most 30 s
        }
        KillTimer(window, timer);
        focusAtStart = GetFocus();
        SendMessageW(endButton, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(form.Run(SW_SHOWNORMAL), 0);
    EXPECT_EQ(focusAtStart, first);
}

} // namespace
} // namespace textdice::win32
