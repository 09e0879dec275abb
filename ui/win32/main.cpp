// textdice.exe: the window. A Windows-subsystem program: no console, no
// command line of its own.
#include "ui/win32/main_window.h"

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int showCommand) {
    textdice::win32::SystemAnnouncer announcer;
    textdice::win32::Form1 form(instance, announcer);
    return form.Run(showCommand);
}
