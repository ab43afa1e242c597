// The uninstaller's reading of its own settings: the AppPath it records and the root key a
// registry line names.
#include "uninstall/UninstallSettings.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(UninstallSettingsTest, AppPathKeepsTheBackslashOnlyAtADriveRoot) {
  EXPECT_EQ(AppPathFor("C:\\Apps\\Books\\"), "C:\\Apps\\Books");
  EXPECT_EQ(AppPathFor("C:\\"), "C:\\");
  EXPECT_EQ(AppPathFor("\\\\server\\share\\Books\\"), "\\\\server\\share\\Books");
}

TEST(UninstallSettingsTest, RootKeyNeedsOneOfTheTwoExactNames) {
  EXPECT_EQ(RootKeyFor("HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
  EXPECT_EQ(RootKeyFor("HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  for (const char* name : {"", "hkey_current_user", "HKEY_LOCAL_MACHINE ", "HKCU",
                           "HKEY_CLASSES_ROOT"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RootKeyFor(name), nullptr);
  }
}

}  // namespace
