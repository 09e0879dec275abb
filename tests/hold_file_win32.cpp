// hold_file.exe FILE: holds FILE open with no sharing, as some editors and
// viewers do, until its standard input closes; writes "held" once it does.
// The packages suite uses it to lock one file of an installation.
#include <windows.h>

#include <cstdio>

int wmain(int count, wchar_t **arguments) {
    if (count != 2) {
        return 64;
    }
    HANDLE file =
        CreateFileW(arguments[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) != 0 && read != 0) {
    }
    CloseHandle(file);
    return 0;
}
