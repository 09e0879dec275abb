#include "ui/win32/main_window.h"

#include "form/readable_colours.h"
#include "ui/win32/resource.h"

#include <commctrl.h>
#include <oleacc.h>
#include <uiautomationcore.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace textdice::win32 {

namespace {

// The installer finds a running window by its class (TEXTDICE_WINDOW_CLASS,
// packaging/windows/version.cmake).
constexpr const wchar_t *ClassName = TEXTDICE_WINDOW_CLASS;
// A fixed single border: a caption with the system menu, close and minimize
// boxes, no sizing frame and no maximize box.
constexpr DWORD FormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// Control ids start above IDOK and IDCANCEL, which the dialog keys (Enter,
// Escape) send when no button has the focus.
constexpr int FirstControlId = 100;
// The timer that names the controls for assistive technology once the window
// is drawn: timers come after painting, and starting COM costs start-up time.
constexpr UINT_PTR NameControlsTimer = 1;

std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

const wchar_t *ClassOf(form::ControlKind kind) {
    switch (kind) {
    case form::ControlKind::Label:
        return WC_STATICW;
    case form::ControlKind::TextBox:
        return WC_EDITW;
    case form::ControlKind::CommandButton:
        return WC_BUTTONW;
    }
    return WC_STATICW;
}

DWORD StyleOf(const form::Control &control) {
    const DWORD child = WS_CHILD | WS_VISIBLE | (form::TakesFocus(control) ? WS_TABSTOP : 0);
    switch (control.Kind) {
    case form::ControlKind::Label:
        return child | SS_NOPREFIX | SS_CENTERIMAGE | (control.Centered ? SS_CENTER : SS_LEFT);
    case form::ControlKind::TextBox:
        return child | ES_AUTOHSCROLL;
    case form::ControlKind::CommandButton:
        return child | BS_PUSHBUTTON;
    }
    return child;
}

DWORD ExStyleOf(const form::Control &control) {
    return control.Kind == form::ControlKind::TextBox ? WS_EX_CLIENTEDGE : 0;
}

bool HasFace(HDC dc, std::wstring_view face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    face.copy(query.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    bool found = false;
    EnumFontFamiliesExW(
        dc, &query,
        [](const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool *>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

form::Rgb SystemColour(int index) {
    const COLORREF colour = GetSysColor(index);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

COLORREF ColourRef(form::Rgb colour) { return RGB(colour.Red, colour.Green, colour.Blue); }

// What the system paints around a box: its text on the edit boxes' background,
// on the window's face; and whether high contrast is on.
form::Surroundings SystemSurroundings() {
    HIGHCONTRASTW contrast{sizeof contrast, 0, nullptr};
    const bool high = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != 0 &&
                      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
    return {.Text = SystemColour(COLOR_WINDOWTEXT),
            .Boxes = SystemColour(COLOR_WINDOW),
            .Face = SystemColour(COLOR_BTNFACE),
            .HighContrast = high};
}

HFONT CreateControlFont(const std::wstring &face, UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -form::FontPixelSize(static_cast<int>(dpi));
    font.lfWeight = form::Form1Font.Weight;
    font.lfCharSet = static_cast<BYTE>(form::Form1Font.CharSet);
    face.copy(font.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return CreateFontIndirectW(&font);
}

// The clipboard's text; none when it holds no text or another program has it
// open.
std::optional<std::wstring> ClipboardText(HWND owner) {
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) == 0 || OpenClipboard(owner) == 0) {
        return std::nullopt;
    }
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto *units = static_cast<const wchar_t *>(GlobalLock(data)); units != nullptr) {
            text.emplace(units);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Text1 is one line: a paste leaves out the text's line breaks, where a
// single-line EDIT would keep its first line alone. Undo takes the paste back.
LRESULT CALLBACK OneLineBox(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                            DWORD_PTR /*data*/) {
    if (message == WM_PASTE && (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) == 0) {
        if (const std::optional<std::wstring> text = ClipboardText(box)) {
            const std::wstring line = Wide(form::PastedLine(std::u16string(text->begin(), text->end())));
            SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line.c_str()));
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(box, OneLineBox, id);
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

} // namespace

std::wstring ResolveControlFace(HDC dc) {
    for (const std::u16string_view family : form::Form1FontCandidates) {
        std::wstring candidate = Wide(family);
        if (HasFace(dc, candidate)) {
            return candidate;
        }
    }
    return Wide(form::Form1Font.Face);
}

Form1::Form1(HINSTANCE instance, Announcer &announcer) : instance_(instance), announcer_(announcer) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);

    // The window's size waits for its DPI, which it has once it exists.
    window_ = CreateWindowExW(0, ClassName, Wide(form::Form1Caption).c_str(), FormStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance, this);

    // Created in tab order: the order of child windows is the order in which
    // the Tab key visits them. Each run of controls of one kind is a group,
    // within which the arrow keys move: the buttons, the boxes, the labels.
    const form::Control *previous = nullptr;
    for (const form::Control *control : form::ControlsInTabOrder()) {
        const auto index = static_cast<std::size_t>(control - form::Form1Controls.data());
        const DWORD group = previous == nullptr || previous->Kind != control->Kind ? WS_GROUP : 0;
        previous = control;
        HWND handle = CreateWindowExW(
            ExStyleOf(*control), ClassOf(control->Kind), Wide(control->Caption).c_str(),
            StyleOf(*control) | group, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + index)), instance, nullptr);
        controls_.at(index) = handle;
        if (control->Name == form::InputBoxName) {
            text1_ = handle;
            SetWindowSubclass(handle, OneLineBox, 0, 0);
        } else if (control->Name == form::OutputBoxName) {
            text2_ = handle;
        }
        if (control == &form::FirstFocus()) {
            lastFocus_ = handle;
        }
    }

    HDC screen = GetDC(window_);
    face_ = ResolveControlFace(screen);
    ReleaseDC(window_, screen);
    Layout(GetDpiForWindow(window_));
    ColourBoxes();
}

Form1::~Form1() {
    // A window that outlives its object would call into freed memory; one
    // destroyed this way is not the user ending the program.
    if (IsWindow(window_) != 0) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (comStarted_) {
        CoUninitialize();
    }
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    for (HBRUSH brush : backgrounds_) {
        if (brush != nullptr) {
            DeleteObject(brush);
        }
    }
    for (HICON icon : icons_) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
}

void Form1::Layout(UINT dpi) {
    const form::PixelRect client = form::ClientRect(static_cast<int>(dpi));
    RECT frame{client.Left, client.Top, client.Width, client.Height};
    AdjustWindowRectExForDpi(&frame, FormStyle, FALSE, 0, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    HFONT previous = font_;
    font_ = CreateControlFont(face_, dpi);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const form::PixelRect place = form::PixelRectOf(form::Form1Controls.at(i), static_cast<int>(dpi));
        SetWindowPos(controls_.at(i), nullptr, place.Left, place.Top, place.Width, place.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(controls_.at(i), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    if (previous != nullptr) {
        DeleteObject(previous);
    }
    SetIcons(dpi);
}

void Form1::ColourBoxes() {
    const form::Surroundings system = SystemSurroundings();
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const auto background = form::Form1Controls.at(i).Background;
        if (!background) {
            continue;
        }
        const form::BoxColours colours = form::ReadableBox(*background, system);
        if (backgrounds_.at(i) != nullptr && colours == boxColours_.at(i)) {
            continue;
        }
        if (backgrounds_.at(i) != nullptr) {
            DeleteObject(backgrounds_.at(i));
        }
        backgrounds_.at(i) = CreateSolidBrush(ColourRef(colours.Background));
        boxColours_.at(i) = colours;
        InvalidateRect(controls_.at(i), nullptr, TRUE);
    }
}

void Form1::SetIcons(UINT dpi) {
    // The caption's and the task bar's sizes for this DPI, each the icon's
    // image of that size where it has one, else its nearest scaled.
    constexpr std::array<std::pair<WPARAM, int>, 2> kinds{{{ICON_SMALL, SM_CXSMICON}, {ICON_BIG, SM_CXICON}}};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto [kind, metric] = kinds.at(i);
        const int size = GetSystemMetricsForDpi(metric, dpi);
        auto *icon = static_cast<HICON>(
            LoadImageW(instance_, MAKEINTRESOURCEW(IconResource), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (icon == nullptr) {
            continue; // the system's default icon
        }
        SendMessageW(window_, WM_SETICON, kind, reinterpret_cast<LPARAM>(icon));
        if (icons_.at(i) != nullptr) {
            DestroyIcon(icons_.at(i));
        }
        icons_.at(i) = icon;
    }
}

int Form1::Run(int showCommand) {
    ShowWindow(window_, showCommand);
    SetFocus(lastFocus_);
    SetTimer(window_, NameControlsTimer, 0, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!DialogKey(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return static_cast<int>(message.wParam);
}

// The system's dialog keys press a button on every WM_KEYDOWN of Enter, the
// auto-repeated ones too (bit 30: the key was already down); Space clicks on
// the release alone. A repeat of Enter is dropped, so a press is one click.
bool Form1::DialogKey(MSG &message) const {
    constexpr LPARAM WasDown = LPARAM{1} << 30;
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && (message.lParam & WasDown) != 0 &&
        (message.hwnd == window_ || IsChild(window_, message.hwnd) != 0)) {
        return true;
    }
    return IsDialogMessageW(window_, &message) != 0;
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *form = static_cast<Form1 *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<Form1 *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return form != nullptr ? form->Handle(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Form1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= FirstControlId) {
            const auto index = static_cast<std::size_t>(LOWORD(wParam) - FirstControlId);
            if (index < controls_.size()) {
                Click(index);
            }
        }
        return 0;
    case DM_GETDEFID:
        // Enter presses the button that has the focus (and none elsewhere).
        if (const auto button = FocusedButton()) {
            return MAKELRESULT(FirstControlId + *button, DC_HASDEFID);
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: { // an edit box that is read-only or disabled asks the latter
        // A box with a colour of its own in the table is painted in it, or
        // in the shade of it that reads under the system's colours.
        const auto *box = std::find(controls_.begin(), controls_.end(), reinterpret_cast<HWND>(lParam));
        if (box == controls_.end()) {
            break;
        }
        const auto index = static_cast<std::size_t>(box - controls_.begin());
        if (backgrounds_.at(index) != nullptr) {
            auto *dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, ColourRef(boxColours_.at(index).Background));
            SetTextColor(dc, ColourRef(boxColours_.at(index).Text));
            return reinterpret_cast<LRESULT>(backgrounds_.at(index));
        }
        break;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: // high contrast turned on or off among them
        ColourBoxes();
        break;
    case WM_ACTIVATE:
        // As a dialog does: the focus leaves with the window and comes back
        // to the same control.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) {
                lastFocus_ = focus;
            }
        } else if (lastFocus_ != nullptr) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_NEXTDLGCTL: {
        // IsDialogMessageW asks the window for this on an arrow key, as a
        // dialog's own procedure would take it: the next control of the group.
        HWND next = LOWORD(lParam) != 0
                        ? reinterpret_cast<HWND>(wParam)
                        : GetNextDlgTabItem(window_, GetFocus(), static_cast<BOOL>(wParam != 0));
        if (next != nullptr && IsChild(window_, next) != 0) {
            SetFocus(next);
        }
        return 0;
    }
    case WM_DPICHANGED: {
        Layout(HIWORD(wParam));
        const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == NameControlsTimer) {
            KillTimer(window_, NameControlsTimer);
            NameControls();
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Form1::NameControls() {
    // A box's name would otherwise be the label before it, which the table
    // does not place there.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return;
    }
    comStarted_ = true;
    IAccPropServices *services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                reinterpret_cast<void **>(&services)))) {
        return;
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const form::Control &control = form::Form1Controls.at(i);
        if (!control.AccessibleName.empty()) {
            services->SetHwndPropStr(controls_.at(i), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                     PROPID_ACC_NAME, Wide(control.AccessibleName).c_str());
        }
        // The description, and the same words as help: screen readers read
        // one or the other (UI Automation's help text comes from the latter).
        if (!control.AccessibleDescription.empty()) {
            const std::wstring description = Wide(control.AccessibleDescription);
            for (const MSAAPROPID &property : {PROPID_ACC_DESCRIPTION, PROPID_ACC_HELP}) {
                services->SetHwndPropStr(controls_.at(i), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         property, description.c_str());
            }
        }
    }
    services->Release();
}

HWND Form1::Control(std::string_view name) const {
    return controls_.at(static_cast<std::size_t>(&form::ControlNamed(name) - form::Form1Controls.data()));
}

std::optional<std::size_t> Form1::FocusedButton() const {
    HWND focus = GetFocus();
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_.at(i) == focus && form::Form1Controls.at(i).Kind == form::ControlKind::CommandButton) {
            return i;
        }
    }
    return std::nullopt;
}

void Form1::Click(std::size_t index) {
    std::wstring input(static_cast<std::size_t>(GetWindowTextLengthW(text1_)) + 1, L'\0');
    input.resize(
        static_cast<std::size_t>(GetWindowTextW(text1_, input.data(), static_cast<int>(input.size()))));
    const std::u16string units(input.begin(), input.end());
    const form::ClickAnswer answer = session_.Click(index, units);
    if (answer.Output) {
        SetWindowTextW(text2_, Wide(*answer.Output).c_str());
        announcer_.Announce(text2_, Wide(answer.Announcement));
    }
    if (answer.EndsProgram) {
        DestroyWindow(window_);
    }
}

namespace {

// UIAutomationCore's functions, declared here: mingw-w64's header lacks the
// notification and does not compile as C++. The enumerations pass as int.
using HostProviderFromHwnd = HRESULT(WINAPI *)(HWND, IRawElementProviderSimple **);
using RaiseNotificationEvent = HRESULT(WINAPI *)(IRawElementProviderSimple *, int, int, BSTR, BSTR);
constexpr int NotificationKindActionCompleted = 2;
// A new answer replaces one not yet spoken.
constexpr int NotificationProcessingMostRecent = 3;
// UI Automation's LiveSetting property, which IAccPropServices takes by its
// GUID, and its value Polite (spoken once the reader is idle).
constexpr GUID LiveSettingProperty{
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG LiveSettingPolite = 1;

// GetProcAddress's answer as the function it is.
template <typename Function> Function As(FARPROC procedure) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(procedure));
}

} // namespace

SystemAnnouncer::~SystemAnnouncer() {
    if (automation_ != nullptr) {
        FreeLibrary(automation_);
    }
}

void SystemAnnouncer::Announce(HWND output, const std::wstring &text) {
    if (!loaded_) {
        loaded_ = true;
        automation_ = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (automation_ != nullptr) {
            hostProvider_ = GetProcAddress(automation_, "UiaHostProviderFromHwnd");
            raiseNotification_ = GetProcAddress(automation_, "UiaRaiseNotificationEvent");
        }
    }
    if (!Notify(output, text)) {
        SignalLiveRegion(output);
    }
}

bool SystemAnnouncer::Notify(HWND output, const std::wstring &text) {
    if (hostProvider_ == nullptr || raiseNotification_ == nullptr) {
        return false;
    }
    IRawElementProviderSimple *provider = nullptr;
    if (FAILED(As<HostProviderFromHwnd>(hostProvider_)(output, &provider)) || provider == nullptr) {
        return false;
    }
    BSTR display = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR activity = SysAllocString(L"textdice.answer");
    const HRESULT result = As<RaiseNotificationEvent>(raiseNotification_)(
        provider, NotificationKindActionCompleted, NotificationProcessingMostRecent, display, activity);
    SysFreeString(activity);
    SysFreeString(display);
    provider->Release();
    return SUCCEEDED(result);
}

void SystemAnnouncer::SignalLiveRegion(HWND output) {
    if (liveRegion_ != output) {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IAccPropServices *services = nullptr;
        if (SUCCEEDED(com) &&
            SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IAccPropServices, reinterpret_cast<void **>(&services)))) {
            VARIANT polite;
            VariantInit(&polite);
            polite.vt = VT_I4;
            polite.lVal = LiveSettingPolite;
            services->SetHwndProp(output, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, LiveSettingProperty,
                                  polite);
            services->Release();
            liveRegion_ = output;
        }
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
    }
    NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, output, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace textdice::win32
