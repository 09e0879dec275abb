// The least Win32 program that does what textdice.exe's start-up must: a
// window of the same client size and title, shown and drawn. The yardstick
// for the native window's start-up time (bench/startup_windows.sh).
#include "form/form1.h"

#include <windows.h>

#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = L"baseline";
    RegisterClassExW(&windowClass);

    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    constexpr textdice::form::PixelRect client = textdice::form::ClientRect();
    RECT frame{0, 0, client.Width, client.Height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const std::wstring title(textdice::form::Form1Caption.begin(), textdice::form::Form1Caption.end());
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, title.c_str(), style, CW_USEDEFAULT,
                                  CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
