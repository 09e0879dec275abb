// textdice.exe: the window. A Windows-subsystem program: no console, no
// command line of its own.
#include "ui/win32/main_window.h"

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    textdice::win32::Form1 form(instance);
    return form.Run(showCommand);
}
