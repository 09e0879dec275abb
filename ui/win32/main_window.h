// Form1 as a native Win32 window: the form table (form/form1.h) drawn with the
// system's standard controls, its clicks handed to a form::Session.
#pragma once

#include "form/form1.h"
#include "form/readable_colours.h"
#include "form/session.h"

#include <windows.h>

#include <array>
#include <optional>
#include <string>

namespace textdice::win32 {

// The controls' face on this system: the table's face where the system has
// it, otherwise the first of its substitutes that it has, otherwise the face
// (left to the system's font mapper).
std::wstring ResolveControlFace(HDC dc);

// Tells screen readers each answer without moving the focus. The window's
// one way to speak, so that a test can listen in its place.
class Announcer {
public:
    virtual ~Announcer() = default;
    // output: the box that now shows the answer; text: what is said of it.
    virtual void Announce(HWND output, const std::wstring &text) = 0;

protected:
    Announcer() = default;
    Announcer(const Announcer &) = default;
    Announcer &operator=(const Announcer &) = default;
    Announcer(Announcer &&) = default;
    Announcer &operator=(Announcer &&) = default;
};

// The system's announcement: a UI Automation notification where the system
// has one (Windows 10 1709 and later), else the output box as a polite live
// region whose change is signalled (a reader then says the box's text, the
// line without its kind). UI Automation is loaded on the first answer, not at
// start-up.
class SystemAnnouncer final : public Announcer {
public:
    SystemAnnouncer() = default;
    ~SystemAnnouncer() override;
    SystemAnnouncer(const SystemAnnouncer &) = delete;
    SystemAnnouncer &operator=(const SystemAnnouncer &) = delete;
    SystemAnnouncer(SystemAnnouncer &&) = delete;
    SystemAnnouncer &operator=(SystemAnnouncer &&) = delete;

    void Announce(HWND output, const std::wstring &text) override;

private:
    bool Notify(HWND output, const std::wstring &text);
    void SignalLiveRegion(HWND output);

    bool loaded_ = false;
    HMODULE automation_ = nullptr; // UIAutomationCore.dll
    FARPROC hostProvider_ = nullptr;
    FARPROC raiseNotification_ = nullptr;
    HWND liveRegion_ = nullptr; // the box already marked as a live region
};

class Form1 {
public:
    // Creates the window and its controls, not yet shown; each answer goes to
    // announcer as well, which must outlive the window.
    Form1(HINSTANCE instance, Announcer &announcer);
    ~Form1();
    Form1(const Form1 &) = delete;
    Form1 &operator=(const Form1 &) = delete;
    Form1(Form1 &&) = delete;
    Form1 &operator=(Form1 &&) = delete;

    // Shows the window with the focus on the first control in tab order and
    // runs the message loop until the window is gone; returns the exit status.
    int Run(int showCommand);
    // The dialog keys, as Run's loop hands them on: Tab and Shift+Tab move
    // the focus, Space and Enter press the focused button, a held Enter once.
    // Whether the message was taken.
    bool DialogKey(MSG &message) const;

    [[nodiscard]] HWND Window() const { return window_; }
    // The control of that name in the table.
    [[nodiscard]] HWND Control(std::string_view name) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Places and sizes the window and every control for dpi dots per inch.
    void Layout(UINT dpi);
    // Chooses the colours of the boxes that the table colours, for the
    // system's current colours, and repaints those that change.
    void ColourBoxes();
    // Gives the window its small and big icons in the sizes for dpi.
    void SetIcons(UINT dpi);
    // Hands a click on the control at index to the session and does what it
    // answers.
    void Click(std::size_t index);
    // Gives the controls that have one their accessible name and description
    // from the table.
    void NameControls();
    // The focused control's button index, if it is a button.
    [[nodiscard]] std::optional<std::size_t> FocusedButton() const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::array<HWND, form::Form1Controls.size()> controls_{}; // indexed as Form1Controls
    HWND text1_ = nullptr;                                    // input
    HWND text2_ = nullptr;                                    // output
    HWND lastFocus_ = nullptr;                                // given back when the window is activated again
    std::wstring face_;
    HFONT font_ = nullptr;
    std::array<HBRUSH, form::Form1Controls.size()> backgrounds_{};          // where the table gives a colour
    std::array<form::BoxColours, form::Form1Controls.size()> boxColours_{}; // painted with backgrounds_
    std::array<HICON, 2> icons_{}; // small and big, as the window shows them
    bool comStarted_ = false;
    Announcer &announcer_;
    form::Session session_; // the program's one generator
};

} // namespace textdice::win32
