/*
 * Checks two ways of reading the registry against the real HKEY_CURRENT_USER: TRegistry, which
 * works in narrow strings and raises an Error when a read or write goes wrong, and RegistryReader,
 * which works in wide strings and answers with empty results instead. Each test plants values
 * under the fixture's own key, mostly through helpers or plain Win32 calls, so that a mistake in
 * the class under test cannot hide itself. Teardown deletes that key with everything below it, and
 * so leans on the same TRegistry::DeleteKey that one of the tests covers.
 */
#include "winlib/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

using testenv::RawNumber;
using testenv::RawText;
using testenv::SetValue;
using testenv::WriteRaw;
using winlib::TRegistry;

namespace {

// SetUp only picks the name. The key comes into being with the first write below it, so a test
// that needs it must write something before opening it.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { key_ = "Software\\WorkstationSetupTests\\" + testenv::UniqueName("reg"); }
  void TearDown() override {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // The result is not checked. One call is enough even after tests that make deeper keys,
    // because DeleteKey takes subkeys along.
    reg.DeleteKey(key_);
  }
  std::string key_;
};

// Turns a raised Error into its text so that a test can compare the exact message. An action that
// raises nothing gives "(no error)", which matches no expected message and so fails the
// comparison. Exceptions of other types pass through to the test framework.
std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const winlib::Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(RegistryTest, ReadsStringsAndRaisesForOtherTypes) {
  WriteRaw(HKEY_CURRENT_USER, key_, "Number", RawNumber(5));
  WriteRaw(HKEY_CURRENT_USER, key_, "Expand", RawText(REG_EXPAND_SZ, "%WINDIR%\\x"));
  SetValue(HKEY_CURRENT_USER, key_, "Plain", "text");

  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(reg.ReadString("Plain"), "text");
  EXPECT_EQ(reg.ReadString("Expand"), "%WINDIR%\\x") << "expandable strings are not expanded";
  // A missing value is no error and reads as empty; only a value of the wrong type raises, as the
  // next check shows.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(ErrorText([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
}

TEST_F(RegistryTest, WriteStoresSzWithTerminatingZero) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // With true, OpenKey makes what is missing. Nothing has been written yet, so here it has to make
  // both key_ and Sub.
  ASSERT_TRUE(reg.OpenKey(key_ + "\\Sub", true));
  reg.WriteString("DisplayName", "Books");
  reg.CloseKey();

  winlib::RegKey h;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (key_ + "\\Sub").c_str(), 0, KEY_READ, h.receive()),
            ERROR_SUCCESS);
  // Asking with a null buffer returns only the type and the stored size in bytes: "Books" is 5
  // characters, and the terminating zero makes 6.
  DWORD type = 0, size = 0;
  ::RegQueryValueExA(h.get(), "DisplayName", nullptr, &type, nullptr, &size);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 6u);
}

TEST_F(RegistryTest, WriteWithoutAnOpenKeyRaises) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // With false, a missing key is not made. The failed open leaves reg without a key, and the write
  // must then raise instead of being lost silently.
  EXPECT_FALSE(reg.OpenKey(key_ + "\\Absent", false));
  EXPECT_EQ(ErrorText([&] { reg.WriteString("DisplayName", "x"); }),
            "Failed to set data for 'DisplayName'");
  // A key opened for reading only refuses the write as well.
  SetValue(HKEY_CURRENT_USER, key_, "Plain", "text");
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(ErrorText([&] { reg.WriteString("UninstallString", "x"); }),
            "Failed to set data for 'UninstallString'");
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeysAndLeavesSiblings) {
  // Three levels deep on purpose: Windows' plain RegDeleteKey refuses a key that has subkeys, so
  // App can only go if the deepest keys go first.
  SetValue(HKEY_CURRENT_USER, key_ + "\\App\\Deep\\Deeper", "v", "1");
  SetValue(HKEY_CURRENT_USER, key_ + "\\App", "DisplayName", "1");
  SetValue(HKEY_CURRENT_USER, key_ + "\\Sibling", "v", "1");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.DeleteKey(key_ + "\\App"));
  EXPECT_FALSE(reg.OpenKeyReadOnly(key_ + "\\App"));
  EXPECT_TRUE(reg.OpenKeyReadOnly(key_ + "\\Sibling"));
}

// A wide value as the test gives it, bytes and all: Bytes counts what is stored, so a text
// may be stored without its terminating zero.
void WriteWide(const std::string& key, const std::wstring& name, DWORD type, const std::wstring& text,
               size_t bytes) {
  winlib::RegKey handle;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, winlib::ToWide(key).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, handle.receive(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(::RegSetValueExW(handle.get(), name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(bytes)),
            ERROR_SUCCESS);
}

// The ordinary case: REG_SZ with its terminating zero counted in. "C:\Apps" has 7 characters, so
// (7 + 1) * 2 = 16 bytes are stored.
void WriteWide(const std::string& key, const std::wstring& name, const std::wstring& text) {
  WriteWide(key, name, REG_SZ, text, (text.size() + 1) * sizeof(wchar_t));
}

// The registry promises no order of enumeration, so listings are sorted before they are compared.
// The vector is taken by value, and the caller's stays as it was.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RegistryTest, ReaderReadsTextInWideNamesAndNothingElse) {
  const std::wstring longText(2000, L'x');
  const std::wstring notInTheCodePage = L"C:\\Daten \u4E2D\u0141";
  WriteWide(key_, L"Plain", L"C:\\Apps");
  WriteWide(key_, L"Expand", REG_EXPAND_SZ, L"%WINDIR%\\x", 11 * sizeof(wchar_t));
  WriteWide(key_, L"Long", longText);
  WriteWide(key_, L"Ordner \u00FC\u4E2D", notInTheCodePage);
  // The text has exactly 10 characters, so no zero is stored. A reader that trusted the data to
  // end itself would run past it.
  WriteWide(key_, L"Unended", REG_SZ, L"C:\\Unended", 10 * sizeof(wchar_t));
  // The length 9 is given because the constructor would otherwise stop at the inner zero. Ten
  // characters are stored, the last being the terminating zero.
  WriteWide(key_, L"Zero inside", REG_SZ, std::wstring(L"C:\\a\0C:\\b", 9), 10 * sizeof(wchar_t));
  // Seven bytes are three whole characters, "C:\", and half of the "a"; the half must be dropped.
  WriteWide(key_, L"Odd length", REG_SZ, L"C:\\ab", 7);
  WriteWide(key_, L"", L"default value");
  WriteRaw(HKEY_CURRENT_USER, key_, "Number", RawNumber(5));
  // The bytes would spell "C:" in UTF-16, so only the type tells the reader that this is not text.
  WriteRaw(HKEY_CURRENT_USER, key_, "Binary", testenv::RawValue{true, REG_BINARY, {'C', 0, ':', 0}});

  winlib::RegistryReader reader(HKEY_CURRENT_USER, winlib::ToWide(key_));
  ASSERT_TRUE(reader.opened());
  struct Case {
    const char* name;
    std::wstring value;
    std::wstring expected;
  };
  const Case cases[] = {
      {"text", L"Plain", L"C:\\Apps"},
      {"expandable text, unexpanded", L"Expand", L"%WINDIR%\\x"},
      {"longer than any first buffer", L"Long", longText},
      {"name and text outside the code page", L"Ordner \u00FC\u4E2D", notInTheCodePage},
      {"stored without its terminating zero", L"Unended", L"C:\\Unended"},
      {"up to the first zero", L"Zero inside", L"C:\\a"},
      {"an odd number of bytes: the whole characters", L"Odd length", L"C:\\"},
      {"the default value", L"", L"default value"},
      {"a number is no text", L"Number", L""},
      {"bytes are no text", L"Binary", L""},
      {"missing", L"Missing", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reader.ReadText(c.value), c.expected);
  }
}

TEST_F(RegistryTest, ReaderListsEveryValueAndSubkey) {
  // A value's name may be far longer than a key's: the listing goes on past it.
  const std::wstring longName(300, L'n');
  WriteWide(key_, L"A first", L"1");
  WriteWide(key_, longName, L"2");
  WriteWide(key_, L"Z last", L"3");
  SetValue(HKEY_CURRENT_USER, key_ + "\\One", "v", "1");
  // Counts on the narrow byte 0xFC becoming U+00FC, as it does in code page 1252; the expected
  // names below are written that way.
  SetValue(HKEY_CURRENT_USER, key_ + "\\Two \xFC", "v", "1");
  SetValue(HKEY_CURRENT_USER, key_ + "\\Two \xFC\\Below", "v", "1");

  winlib::RegistryReader reader(HKEY_CURRENT_USER, winlib::ToWide(key_));
  // Sorting goes by character code, so the capitals A and Z come before the long name of small
  // n's.
  EXPECT_EQ(Sorted(reader.ValueNames()), (std::vector<std::wstring>{L"A first", L"Z last", longName}));
  // Only direct subkeys are listed: Below lies under the second one and must not appear.
  EXPECT_EQ(Sorted(reader.SubkeyNames()), (std::vector<std::wstring>{L"One", L"Two \u00FC"}));
  // A subkey opened below the reader's own key.
  EXPECT_EQ(winlib::RegistryReader(reader.get(), L"Two \u00FC\\Below").ReadText(L"v"), L"1");

  // Either view reaches the key here: HKEY_CURRENT_USER\Software is not redirected, and a
  // 32-bit system has one view.
  for (REGSAM view : {REGSAM(KEY_WOW64_64KEY), REGSAM(KEY_WOW64_32KEY)}) {
    SCOPED_TRACE(view);
    EXPECT_EQ(winlib::RegistryReader(HKEY_CURRENT_USER, winlib::ToWide(key_), view).ReadText(L"Z last"),
              L"3");
  }

  // A reader on a missing key can still be used: it reports not opened, and its reads and listings
  // come back empty without raising.
  winlib::RegistryReader absent(HKEY_CURRENT_USER, winlib::ToWide(key_ + "\\Absent"));
  EXPECT_FALSE(absent.opened());
  EXPECT_EQ(absent.ReadText(L"v"), L"");
  EXPECT_TRUE(absent.ValueNames().empty());
  EXPECT_TRUE(absent.SubkeyNames().empty());
}

}  // namespace
