// The user's PATH (HKCU\Environment, value Path) as the installer and the
// uninstaller change it: one folder added at the end and taken out again,
// every other byte of the value kept, whatever its length.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace textdice::user_path {

// The longest value that Windows puts into a process's environment.
inline constexpr std::size_t MaxLength = 32767;

// Whether a PATH entry names folder: without regard to case, as Windows
// compares file names, and with or without one closing backslash.
bool Names(std::wstring_view entry, std::wstring_view folder);

// path with folder as a new last entry, or nullopt when an entry already
// names it. An entry is appended after a ';' of its own, even after a
// closing ';', so that Without gives back exactly the value it was given.
std::optional<std::wstring> With(std::wstring_view path, std::wstring_view folder);

// path without its entries that name folder, each with the ';' before it
// (after it, for the first), or nullopt when no entry names it.
std::optional<std::wstring> Without(std::wstring_view path, std::wstring_view folder);

// A PATH value as the registry holds it.
struct Value {
    DWORD type = REG_EXPAND_SZ; // REG_SZ or REG_EXPAND_SZ, kept when written back
    std::wstring text;          // without its closing NUL
    bool terminated = true;     // whether the stored bytes end with a NUL
};

// The numbers are user-path.exe's exit statuses, which the installer reads.
enum class Status {
    Done = 0,       // changed as asked, or nothing to change
    Created = 1,    // the value did not exist and was made
    Unreadable = 2, // not text of a known type, or not read whole: nothing written
    TooLong = 3,    // the result would pass MaxLength: nothing written
    NotWritten = 4, // the registry refused the change
};

// What the registry holds under key's value name: nullopt with Done when
// there is none, nullopt with Unreadable when it is not a whole text.
std::optional<Value> Read(HKEY key, const wchar_t *name, Status &status);

// Adds folder to, or removes it from, the PATH under key's value name. A
// removal that leaves an empty text deletes the value if deleteEmpty is set
// (the value was made by an earlier Add).
Status Add(HKEY key, const wchar_t *name, std::wstring_view folder);
Status Remove(HKEY key, const wchar_t *name, std::wstring_view folder, bool deleteEmpty);

} // namespace textdice::user_path
