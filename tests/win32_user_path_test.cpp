// The installer's changes to the user's PATH: exact for every length Windows
// allows, with the value's type and every other entry kept, and nothing
// written where the value cannot be read whole. The registry cases run on a
// scratch key of their own.
#include "user_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace textdice::user_path {
namespace {

// The folder holds non-ASCII letters, which the upper-case spelling in the next tests leaves as
// they are.
constexpr std::wstring_view Folder = L"C:\\users\\ゆう\\AppData\\Local\\Programs\\textdice";

// Without must give back the exact starting value, closing separator and empty entries included,
// whatever With added; the 32000-character value tests a long path.
TEST(UserPath, AddingThenRemovingGivesTheValueBack) {
    const std::vector<std::wstring> paths{
        L"",
        L"C:\\Tools",
        L"C:\\Tools;",             // a closing separator stays
        L";;C:\\Tools;;%HOME%\\x", // so do empty entries
        L"C:\\Program Files\\Other;C:\\Windows",
        std::wstring(32000, L'a'),
    };
    for (const std::wstring &path : paths) {
        const std::optional<std::wstring> added = With(path, Folder);
        ASSERT_TRUE(added.has_value()) << path.size();
        EXPECT_TRUE(added->ends_with(Folder));
        EXPECT_EQ(Without(*added, Folder), path) << path.size();
    }
}

// Entries are compared ignoring case and one closing backslash. Without removes every entry that
// names the folder, so the fourth case loses both copies, and it gives nullopt when none does.
// With gives nullopt exactly when some entry already names the folder.
TEST(UserPath, EntriesNameTheFolderWhateverTheirCaseOrClosingBackslash) {
    struct Case {
        std::wstring path;
        std::optional<std::wstring> without; // nullopt: no entry names the folder
    };
    const std::wstring upper = L"C:\\USERS\\ゆう\\APPDATA\\LOCAL\\PROGRAMS\\TEXTDICE";
    const std::vector<Case> cases{
        {std::wstring(Folder), L""},
        {upper + L"\\", L""},
        {L"C:\\Tools;" + upper + L";C:\\Bin", L"C:\\Tools;C:\\Bin"},
        {std::wstring(Folder) + L";C:\\Tools;" + std::wstring(Folder), L"C:\\Tools"},
        {std::wstring(Folder) + L"x;C:\\Tools", std::nullopt}, // another folder
        {L"C:\\Tools", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Without(c.path, Folder), c.without) << c.path.size();
        EXPECT_EQ(With(c.path, Folder).has_value(), !c.without.has_value()) << "added twice";
    }
    // "C:" without a backslash means the drive's current folder, so it must not match "C:\".
    EXPECT_FALSE(Names(L"C:", L"C:\\")) << "a drive's root is not the drive's current folder";
}

// The registry cases work on a scratch key under HKEY_CURRENT_USER. It is volatile, held in memory
// and not kept when the hive unloads, and TearDown deletes it after each test.
class UserPathInRegistry : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KeyName, 0, nullptr, REG_OPTION_VOLATILE,
                                  KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(key_);
        RegDeleteKeyW(HKEY_CURRENT_USER, KeyName);
    }

    // A fatal assertion in this helper returns from Store only; the test itself goes on.
    void Store(DWORD type, const std::vector<BYTE> &bytes) {
        ASSERT_EQ(RegSetValueExW(key_, L"Path", 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
    // The value's type and bytes, or type REG_NONE when there is none.
    std::pair<DWORD, std::vector<BYTE>> Stored() {
        DWORD type = REG_NONE;
        DWORD size = 0;
        // The first query asks only for the size, and the second fills a buffer of that size.
        if (RegQueryValueExW(key_, L"Path", nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
            return {REG_NONE, {}};
        }
        std::vector<BYTE> bytes(size);
        EXPECT_EQ(RegQueryValueExW(key_, L"Path", nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
        return {type, bytes};
    }
    // A text's bytes as Windows stores them, with the closing NUL.
    static std::vector<BYTE> Bytes(const std::wstring &text) {
        const auto *begin = reinterpret_cast<const BYTE *>(text.c_str());
        // The closing NUL is counted: "C:" gives (2 + 1) * 2 = 6 bytes.
        return {begin, begin + (text.size() + 1) * sizeof(wchar_t)};
    }

    static constexpr const wchar_t *KeyName = L"Software\\textdice-tests\\user-path";
    HKEY key_ = nullptr;
};

TEST_F(UserPathInRegistry, ValuesOfEveryLengthComeBackByteForByte) {
    struct Case {
        DWORD type;
        std::size_t length;
    };
    const std::vector<Case> cases{
        {REG_EXPAND_SZ, 0},     {REG_EXPAND_SZ, 1000}, {REG_EXPAND_SZ, 1500},
        {REG_EXPAND_SZ, 32000}, {REG_SZ, 1500},
    };
    for (const Case &c : cases) {
        std::wstring text;
        // The text is built from repeated entries and then cut to the length, so the last entry
        // may be cut short; length 0 gives an empty value.
        while (text.size() < c.length) {
            text += L"C:\\Program Files\\Tool " + std::to_wstring(text.size()) + L";";
        }
        text.resize(c.length);
        const std::vector<BYTE> start = Bytes(text);
        Store(c.type, start);

        // Add keeps the value's type, REG_SZ or REG_EXPAND_SZ, and puts ';' before the folder only
        // when the value was not empty.
        ASSERT_EQ(Add(key_, L"Path", Folder), Status::Done) << c.length;
        const auto [type, added] = Stored();
        EXPECT_EQ(type, c.type) << c.length;
        const std::wstring expected =
            text.empty() ? std::wstring(Folder) : text + L";" + std::wstring(Folder);
        EXPECT_EQ(added, Bytes(expected)) << c.length;
        // A second Add returns Done and leaves the bytes as they were, so the folder is never
        // added twice.
        EXPECT_EQ(Add(key_, L"Path", Folder), Status::Done) << c.length;
        EXPECT_EQ(Stored().second, added) << "added twice";

        // With false, the value stays even when the folder was its only entry. The length-0 case
        // gets back an empty string of its type, not a deleted value.
        ASSERT_EQ(Remove(key_, L"Path", Folder, false), Status::Done) << c.length;
        EXPECT_EQ(Stored(), std::make_pair(c.type, start)) << c.length;
    }
}

TEST_F(UserPathInRegistry, AValueThatDidNotExistIsMadeAndDeletedAgain) {
    RegDeleteValueW(key_, L"Path");
    // A missing value is made as REG_EXPAND_SZ and reported as Created. Remove with true then
    // deletes it, and on a value that no longer exists it still returns Done.
    EXPECT_EQ(Add(key_, L"Path", Folder), Status::Created);
    EXPECT_EQ(Stored(), std::make_pair(DWORD{REG_EXPAND_SZ}, Bytes(std::wstring(Folder))));
    EXPECT_EQ(Remove(key_, L"Path", Folder, true), Status::Done);
    EXPECT_EQ(Stored().first, DWORD{REG_NONE});
    EXPECT_EQ(Remove(key_, L"Path", Folder, true), Status::Done) << "nothing to remove";
}

TEST_F(UserPathInRegistry, WhatCannotBeReadWholeOrWouldBeTooLongIsLeftAsItIs) {
    // The explicit length 18 keeps the NUL: 8 characters of C:\Tools, the NUL, then 9 of
    // C:\Hidden. Without it, construction would stop at the NUL.
    const std::wstring withNul(L"C:\\Tools\0C:\\Hidden", 18);
    struct Case {
        const char *what;
        DWORD type;
        std::vector<BYTE> bytes;
        Status status;
    };
    // For the "full" case, appending ';' and the folder to MaxLength - Folder.size() characters
    // would make MaxLength + 1, so Add refuses it with TooLong.
    const std::vector<Case> cases{
        {"binary", REG_BINARY, {0x43, 0, 0x3A, 0}, Status::Unreadable},
        {"a number", REG_DWORD, {1, 0, 0, 0}, Status::Unreadable},
        {"an odd number of bytes", REG_EXPAND_SZ, {0x43, 0, 0x3A}, Status::Unreadable},
        {"a NUL inside", REG_EXPAND_SZ, Bytes(withNul), Status::Unreadable},
        {"full", REG_EXPAND_SZ, Bytes(std::wstring(MaxLength - Folder.size(), L'a')), Status::TooLong},
    };
    for (const Case &c : cases) {
        Store(c.type, c.bytes);
        EXPECT_EQ(Add(key_, L"Path", Folder), c.status) << c.what;
        // Each refusal leaves the type and bytes exactly as stored. Remove is tried only on the
        // unreadable values, since a too-long value still reads whole.
        EXPECT_EQ(Stored(), std::make_pair(c.type, c.bytes)) << c.what;
        if (c.status == Status::Unreadable) {
            EXPECT_EQ(Remove(key_, L"Path", Folder, true), c.status) << c.what;
            EXPECT_EQ(Stored(), std::make_pair(c.type, c.bytes)) << c.what;
        }
    }
}

} // namespace
} // namespace textdice::user_path
