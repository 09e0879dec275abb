// user-path.exe: the installer's and the uninstaller's hands on the user's
// PATH, since the installer system's own strings hold 1,024 characters and a
// PATH may hold 32,767. The installer carries it and runs it from Temp:
//   user-path.exe add FOLDER
//   user-path.exe remove FOLDER [delete-empty]
// The exit status is the Status's number (user_path.h), 64 for a wrong call.
#include "user_path.h"

#include <shellapi.h>

#include <string_view>

namespace {

constexpr int Usage = 64;

struct Key {
    HKEY handle = nullptr;
    Key() = default;
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() {
        if (handle != nullptr) {
            RegCloseKey(handle);
        }
    }
};

int Run(int count, wchar_t **arguments) {
    using textdice::user_path::Status;
    if (count < 3 || count > 4) {
        return Usage;
    }
    const std::wstring_view command = arguments[1];
    const std::wstring_view folder = arguments[2];
    const bool deleteEmpty = count == 4 && std::wstring_view(arguments[3]) == L"delete-empty";
    if (folder.empty() || folder.find(L';') != std::wstring_view::npos || (count == 4 && !deleteEmpty)) {
        return Usage;
    }
    Key key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Environment", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key.handle, nullptr) != ERROR_SUCCESS) {
        return static_cast<int>(Status::Unreadable);
    }
    if (command == L"add" && count == 3) {
        return static_cast<int>(textdice::user_path::Add(key.handle, L"Path", folder));
    }
    if (command == L"remove") {
        return static_cast<int>(textdice::user_path::Remove(key.handle, L"Path", folder, deleteEmpty));
    }
    return Usage;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): names of our own
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*commandLine*/,
                    int /*showCommand*/) {
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const int status = arguments != nullptr ? Run(count, arguments) : Usage;
    LocalFree(static_cast<HLOCAL>(arguments));
    return status;
}
