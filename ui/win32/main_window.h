// Form1 as a native Win32 window: the form table (form/form1.h) drawn with the
// system's standard controls, its buttons wired through form::Form1Click.
#pragma once

#include "form/form1.h"
#include "runtime/runtime_services.h"

#include <windows.h>

#include <array>
#include <string>

namespace textdice::win32 {

// The controls' face on this system: the table's face where the system has
// it, otherwise the first of its substitutes that it has, otherwise the face
// (left to the system's font mapper).
std::wstring ResolveControlFace(HDC dc);

class Form1 {
public:
    // Creates the window and its controls, not yet shown.
    explicit Form1(HINSTANCE instance);
    ~Form1();
    Form1(const Form1 &) = delete;
    Form1 &operator=(const Form1 &) = delete;
    Form1(Form1 &&) = delete;
    Form1 &operator=(Form1 &&) = delete;

    // Shows the window with the focus on the first control in tab order and
    // runs the message loop until the window is gone; returns the exit status.
    int Run(int showCommand);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    // Places and sizes the window and every control for dpi dots per inch.
    void Layout(UINT dpi);
    // Does what the table says a click on the button at index does.
    void Click(std::size_t index);
    // Gives the controls that have one their accessible name from the table.
    void NameControls();
    // The focused control's button index, if it is a button.
    [[nodiscard]] std::optional<std::size_t> FocusedButton() const;

    HWND window_ = nullptr;
    std::array<HWND, form::Form1Controls.size()> controls_{}; // indexed as Form1Controls
    HWND text1_ = nullptr;                                    // input
    HWND text2_ = nullptr;                                    // output
    HWND lastFocus_ = nullptr;                                // given back when the window is activated again
    std::wstring face_;
    HFONT font_ = nullptr;
    HBRUSH outputBrush_ = nullptr;
    bool comStarted_ = false;
    RuntimeRandom random_; // the program's one generator
};

} // namespace textdice::win32
