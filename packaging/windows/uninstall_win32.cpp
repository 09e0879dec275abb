// uninstall.exe: runs the uninstaller it carries (resource 1, made by
// uninstaller.nsi) from a copy in Temp, where that can remove this folder, and
// waits for it. Whoever starts uninstall.exe, the list of installed programs or
// a script with /S, sees it end only once all is removed, with the
// uninstaller's status. A running program cannot be deleted, but this one is
// moved out of the folder by the uninstaller; an NSIS program could not be, as
// its stub keeps its own file open without sharing.
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>

namespace {

constexpr DWORD Failed = 2; // the uninstaller's own status when it stops

// The carried uninstaller, written to a new file in Temp; empty on failure.
std::wstring WriteUninstaller() {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_RCDATA);
    HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const void *bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    std::wstring folder(MAX_PATH + 1, L'\0');
    folder.resize(GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()));
    std::wstring path(MAX_PATH + 1, L'\0');
    if (bytes == nullptr || folder.empty() || GetTempFileNameW(folder.c_str(), L"tdu", 0, path.data()) == 0) {
        return {};
    }
    path.resize(wcslen(path.c_str()));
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

// This program's folder, where the uninstaller is to remove the installation.
std::wstring OwnFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L'\\'));
}

// Whether /S (silent, as the installer system spells it) is among the arguments.
bool Silent() {
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    bool silent = false;
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        silent = silent || std::wstring_view(arguments[i]) == L"/S";
    }
    LocalFree(static_cast<HLOCAL>(arguments));
    return silent;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*showCommand*/) {
    const std::wstring uninstaller = WriteUninstaller();
    if (uninstaller.empty()) {
        return Failed;
    }
    // _?= comes last and unquoted: the rest of the line is the folder.
    std::wstring command = L"\"" + uninstaller + L"\" " + (Silent() ? L"/S " : L"") + L"_?=" + OwnFolder();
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
    return static_cast<int>(status);
}
