// uninstall.exe: runs the uninstaller it carries (resource 1, made by
// uninstaller.nsi) from a copy in Temp, where that can remove this folder, and
// waits for it. Whoever starts uninstall.exe, the list of installed programs or
// a script with /S, sees it end only once all is removed, with the
// uninstaller's status. A running program cannot be deleted but can be moved:
// this one moves itself out of the folder first (and back if the uninstaller
// stops short), and when it is done a copy of it that Windows deletes as it ends
// deletes it, so that nothing is left in Temp either.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr DWORD Failed = 2; // the uninstaller's own status when it stops

// A new, empty file in Temp; empty on failure.
std::wstring TempFile() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring path(MAX_PATH + 1, L'\0');
    if (folder.empty() || GetTempFileNameW(folder.c_str(), L"tdu", 0, path.data()) == 0) {
        return {};
    }
    path.resize(wcslen(path.c_str()));
    return path;
}

// The carried uninstaller, written to a new file in Temp; empty on failure.
std::wstring WriteUninstaller() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_RCDATA);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void *bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    std::wstring path = bytes != nullptr ? TempFile() : std::wstring();
    if (path.empty()) {
        return {};
    }
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD size = SizeofResource(nullptr, found);
    DWORD written = 0;
    const bool whole = file != INVALID_HANDLE_VALUE && WriteFile(file, bytes, size, &written, nullptr) != 0 &&
                       written == size;
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (!whole) {
        DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

// This program's file, in the folder where the uninstaller is to remove the installation.
std::wstring OwnPath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// The arguments, as the C runtime would split them; empty on failure.
std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> list;
    for (int i = 0; arguments != nullptr && i < count; ++i) {
        list.emplace_back(arguments[i]);
    }
    LocalFree(static_cast<HLOCAL>(arguments));
    return list;
}

constexpr std::wstring_view DeleteAfter = L"/delete-after";

// Deletes the program file moved, once this process has ended, by a copy of
// it in Temp that is opened to be deleted when its last handle closes: that
// handle is the copy's own (inherited), so the copy goes as it ends.
void DeleteAfterExit(const std::wstring &moved) {
    const std::wstring copy = TempFile();
    if (copy.empty() || CopyFileW(moved.c_str(), copy.c_str(), FALSE) == 0) {
        DeleteFileW(copy.c_str());
        return;
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE own = CreateFileW(copy.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             &inherited, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    HANDLE self = nullptr;
    if (own == INVALID_HANDLE_VALUE ||
        DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, SYNCHRONIZE,
                        TRUE, 0) == 0) {
        DeleteFileW(copy.c_str());
        return;
    }
    std::wstring command = L"\"" + copy + L"\" " + std::wstring(DeleteAfter) + L" " +
                           std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" \"" + moved + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) != 0) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(self);
    CloseHandle(own); // the copy's own handle, if it started, keeps it until it ends
}

// The copy's work: waits for the process whose handle it inherited, then
// deletes its file (retried while Windows still holds the ended program).
int DeleteWhenEnded(const std::wstring &handle, const std::wstring &path) {
    const auto value = static_cast<std::uintptr_t>(std::wcstoull(handle.c_str(), nullptr, 10));
    // The handle's value as the parent wrote it: an integer, by its nature.
    auto *process = reinterpret_cast<HANDLE>(value); // NOLINT(performance-no-int-to-ptr)
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (DeleteFileW(path.c_str()) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND) {
            return 0;
        }
        Sleep(100);
    }
    return Failed;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*showCommand*/) {
    const std::vector<std::wstring> arguments = Arguments();
    if (arguments.size() == 4 && arguments[1] == DeleteAfter) {
        return DeleteWhenEnded(arguments[2], arguments[3]);
    }
    // /S: silent, as the installer system spells it.
    const bool silent = std::find(arguments.begin(), arguments.end(), L"/S") != arguments.end();
    const std::wstring uninstaller = WriteUninstaller();
    if (uninstaller.empty()) {
        return Failed;
    }
    const std::wstring own = OwnPath();
    const std::wstring folder = own.substr(0, own.find_last_of(L'\\'));
    // Out of the folder, so that the folder can go; across drives it cannot
    // be moved, and is then left in the folder, as the folder is.
    std::wstring moved = TempFile();
    if (!moved.empty() && MoveFileExW(own.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        DeleteFileW(moved.c_str());
        moved.clear();
    }
    // _?= comes last and unquoted: the rest of the line is the folder.
    std::wstring command = L"\"" + uninstaller + L"\" " + (silent ? L"/S " : L"") + L"_?=" + folder;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD status = Failed;
    if (CreateProcessW(uninstaller.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) != 0) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    DeleteFileW(uninstaller.c_str());
    if (!moved.empty()) {
        // Stopped or cancelled before removing the programs, the installation
        // stays whole, to be removed later.
        if (GetFileAttributesW((folder + L"\\textdice.exe").c_str()) != INVALID_FILE_ATTRIBUTES) {
            MoveFileExW(moved.c_str(), own.c_str(), 0);
        } else {
            DeleteAfterExit(moved);
        }
    }
    return static_cast<int>(status);
}
