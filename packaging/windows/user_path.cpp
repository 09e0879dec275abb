/*
 * Adds a folder to, or removes it from, a semicolon-separated PATH held in a registry value,
 * keeping the value's type and closing NUL as read. Add and Remove each run Read, then With or
 * Without on the text, then Write or a deletion. Read and Write keep those details in a Value so
 * that the bytes written back differ only by the changed entry. Each registry change is followed
 * by Announce.
 */
#include "user_path.h"

#include <algorithm>
#include <vector>

namespace textdice::user_path {
namespace {

// A folder without its closing backslash, but for a drive's root ("C:\"),
// which means another folder without it.
std::wstring_view Trimmed(std::wstring_view folder) {
    // The size check keeps a lone backslash as it is. "C:\Tools\" becomes "C:\Tools", while "C:\"
    // stays whole.
    if (folder.size() > 1 && folder.back() == L'\\' && folder[folder.size() - 2] != L':') {
        folder.remove_suffix(1);
    }
    return folder;
}

// Broadcast so that programs started from now on (Explorer's included) see
// the new PATH; a window that does not answer within 5 s is not waited for.
void Announce() {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
}

// MaxLength applies to the text without its NUL. The byte count adds the NUL only when the stored
// value had one: "a;b", terminated, is 4 units and so 8 bytes.
Status Write(HKEY key, const wchar_t *name, const Value &value) {
    if (value.text.size() > MaxLength) {
        return Status::TooLong;
    }
    const std::size_t units = value.text.size() + (value.terminated ? 1 : 0);
    const auto bytes = static_cast<DWORD>(units * sizeof(wchar_t));
    if (RegSetValueExW(key, name, 0, value.type, reinterpret_cast<const BYTE *>(value.text.c_str()), bytes) !=
        ERROR_SUCCESS) {
        return Status::NotWritten;
    }
    Announce();
    return Status::Done;
}

} // namespace

bool Names(std::wstring_view entry, std::wstring_view folder) {
    entry = Trimmed(entry);
    folder = Trimmed(folder);
    // An empty folder matches no entry, so an empty entry is never taken for it. TRUE makes the
    // ordinal comparison ignore case.
    return !folder.empty() &&
           CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), folder.data(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

std::optional<std::wstring> With(std::wstring_view path, std::wstring_view folder) {
    // Without is used only to test for a match. For "A;" and F this gives "A;;F", from which
    // Without drops ";F" and gives back "A;".
    if (!Without(path, folder)) {
        return path.empty() ? std::wstring(folder) : std::wstring(path) + L';' + std::wstring(folder);
    }
    return std::nullopt;
}

// Each kept entry after the first brings its own ';', so a removed entry takes its separator with
// it. "A;F;B" gives "A;B", "F;A" gives "A", and an empty path gives one empty entry.
std::optional<std::wstring> Without(std::wstring_view path, std::wstring_view folder) {
    std::wstring kept;
    bool removed = false;
    bool first = true; // whether kept holds no entry yet (an empty one counts)
    std::size_t start = 0;
    while (true) {
        // When no ';' is left, find returns npos and min turns it into the path's size, so the
        // last entry is read too.
        const std::size_t end = std::min(path.find(L';', start), path.size());
        const std::wstring_view entry = path.substr(start, end - start);
        if (Names(entry, folder)) {
            removed = true;
        } else {
            if (!first) {
                kept += L';';
            }
            kept += entry;
            first = false;
        }
        if (end == path.size()) {
            break;
        }
        start = end + 1;
    }
    if (!removed) {
        return std::nullopt;
    }
    return kept;
}

std::optional<Value> Read(HKEY key, const wchar_t *name, Status &status) {
    status = Status::Unreadable;
    DWORD type = 0;
    DWORD size = 0;
    // A missing value returns nullopt with Done, which Add treats as a value to create.
    LSTATUS queried = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (queried == ERROR_FILE_NOT_FOUND) {
        status = Status::Done;
        return std::nullopt;
    }
    std::vector<BYTE> bytes;
    // The value may grow between the two questions: asked again until whole.
    for (int attempt = 0; queried == ERROR_SUCCESS || queried == ERROR_MORE_DATA; ++attempt) {
        if (attempt == 8) {
            return std::nullopt;
        }
        bytes.resize(size);
        queried = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size);
        if (queried == ERROR_SUCCESS && size <= bytes.size()) {
            break;
        }
    }
    // Any other failure, a non-string type or an odd byte count leaves the status as Unreadable.
    if (queried != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) ||
        size % sizeof(wchar_t) != 0) {
        return std::nullopt;
    }
    Value value;
    value.type = type;
    value.text.resize(size / sizeof(wchar_t));
    std::copy_n(bytes.data(), size, reinterpret_cast<BYTE *>(value.text.data()));
    value.terminated = !value.text.empty() && value.text.back() == L'\0';
    if (value.terminated) {
        value.text.pop_back();
    }
    // A NUL inside would hide the rest from Windows and from this program.
    if (value.text.find(L'\0') != std::wstring::npos) {
        return std::nullopt;
    }
    status = Status::Done;
    return value;
}

Status Add(HKEY key, const wchar_t *name, std::wstring_view folder) {
    Status status = Status::Done;
    std::optional<Value> value = Read(key, name, status);
    if (status != Status::Done) {
        return status;
    }
    if (!value) {
        // A missing value is created as REG_EXPAND_SZ holding only the folder, with a closing NUL.
        status = Write(key, name, Value{REG_EXPAND_SZ, std::wstring(folder), true});
        return status == Status::Done ? Status::Created : status;
    }
    std::optional<std::wstring> added = With(value->text, folder);
    if (!added) {
        return Status::Done;
    }
    value->text = std::move(*added);
    return Write(key, name, *value);
}

Status Remove(HKEY key, const wchar_t *name, std::wstring_view folder, bool deleteEmpty) {
    Status status = Status::Done;
    std::optional<Value> value = Read(key, name, status);
    // A missing value gives Done and an unreadable one gives Unreadable, both through the status
    // that Read set.
    if (!value) {
        return status;
    }
    std::optional<std::wstring> removed = Without(value->text, folder);
    if (!removed) {
        return Status::Done;
    }
    // Without deleteEmpty, an empty text is written back as an empty value.
    if (removed->empty() && deleteEmpty) {
        if (RegDeleteValueW(key, name) != ERROR_SUCCESS) {
            return Status::NotWritten;
        }
        Announce();
        return Status::Done;
    }
    value->text = std::move(*removed);
    return Write(key, name, *value);
}

} // namespace textdice::user_path
