#include "winlib/Registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/common/TestEnv.h"
#include "tests/common/TestRegistry.h"
#include "winlib/Error.h"
#include "winlib/Owner.h"

using testenv::RawNumber;
using testenv::RawText;
using testenv::SetValue;
using testenv::WriteRaw;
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
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(ErrorText([&] { reg.ReadString("Number"); }), "Invalid data type for 'Number'");
}

TEST_F(RegistryTest, WriteStoresSzWithTerminatingZero) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(key_ + "\\Sub", true));
  reg.WriteString("DisplayName", "Books");
  reg.CloseKey();

  winlib::RegKey h;
  ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (key_ + "\\Sub").c_str(), 0, KEY_READ, h.receive()),
            ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ::RegQueryValueExA(h.get(), "DisplayName", nullptr, &type, nullptr, &size);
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
  SetValue(HKEY_CURRENT_USER, key_, "Plain", "text");
  ASSERT_TRUE(reg.OpenKeyReadOnly(key_));
  EXPECT_EQ(ErrorText([&] { reg.WriteString("UninstallString", "x"); }),
            "Failed to set data for 'UninstallString'");
}

TEST_F(RegistryTest, DeleteKeyRemovesSubkeysAndLeavesSiblings) {
  SetValue(HKEY_CURRENT_USER, key_ + "\\App\\Deep\\Deeper", "v", "1");
  SetValue(HKEY_CURRENT_USER, key_ + "\\App", "DisplayName", "1");
  SetValue(HKEY_CURRENT_USER, key_ + "\\Sibling", "v", "1");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(reg.DeleteKey(key_ + "\\App"));
  EXPECT_FALSE(reg.OpenKeyReadOnly(key_ + "\\App"));
  EXPECT_TRUE(reg.OpenKeyReadOnly(key_ + "\\Sibling"));
}

}  // namespace
