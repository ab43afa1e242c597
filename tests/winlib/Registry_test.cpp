#include "winlib/Registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/common/TestEnv.h"
#include "winlib/Error.h"

using winlib::TRegistry;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { key_ = "Software\\WorkstationSetupTests\\" + testenv::UniqueName("reg"); }
  void TearDown() override {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.DeleteKey(key_);
  }
  std::string key_;
};

void SetRaw(HKEY root, const std::string& key, const char* name, DWORD type, const void* data,
            DWORD size) {
  HKEY h;
  ASSERT_EQ(::RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
  ::RegCloseKey(h);
}

std::string ErrorText(const std::function<void()>& action) {
  try {
    action();
  } catch (const winlib::Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(RegistryTest, ReadsStringsAndRaisesForOtherTypes) {
  DWORD number = 5;
  SetRaw(HKEY_CURRENT_USER, key_, "Number", REG_DWORD, &number, sizeof number);
  SetRaw(HKEY_CURRENT_USER, key_, "Expand", REG_EXPAND_SZ, "%WINDIR%\\x", 12);
  SetRaw(HKEY_CURRENT_USER, key_, "Plain", REG_SZ, "text", 5);

  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(reg.ReadString("Plain"), "text");
  EXPECT_EQ(reg.ReadString("Expand"), "%WINDIR%\\x") << "expandable strings are not expanded";
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(ErrorText([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
}

TEST_F(RegistryTest, WriteStoresSzWithTerminatingZero) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(key_ + "\\Sub", true));
  reg.WriteString("DisplayName", "Books");
  reg.CloseKey();

  HKEY h;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (key_ + "\\Sub").c_str(), 0, KEY_READ, &h),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ::RegQueryValueExA(h, "DisplayName", nullptr, &type, nullptr, &size);
  ::RegCloseKey(h);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 6u);
}

TEST_F(RegistryTest, WriteWithoutAnOpenKeyRaises) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKey(key_ + "\\Absent", false));
  EXPECT_EQ(ErrorText([&] { reg.WriteString("DisplayName", "x"); }),
            "Failed to set data for 'DisplayName'");
  // A key opened for reading only refuses the write as well.
  SetRaw(HKEY_CURRENT_USER, key_, "Plain", REG_SZ, "text", 5);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(ErrorText([&] { reg.WriteString("UninstallString", "x"); }),
            "Failed to set data for 'UninstallString'");
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeysAndLeavesSiblings) {
  SetRaw(HKEY_CURRENT_USER, key_ + "\\App\\Deep\\Deeper", "v", REG_SZ, "1", 2);
  SetRaw(HKEY_CURRENT_USER, key_ + "\\App", "DisplayName", REG_SZ, "1", 2);
  SetRaw(HKEY_CURRENT_USER, key_ + "\\Sibling", "v", REG_SZ, "1", 2);
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.DeleteKey(key_ + "\\App"));
  EXPECT_FALSE(reg.OpenKeyReadOnly(key_ + "\\App"));
  EXPECT_TRUE(reg.OpenKeyReadOnly(key_ + "\\Sibling"));
}

}  // namespace
