// A replace that another handle on the file refuses for a moment, on the real file system
// under Wine (which refuses to rename over an open file as Windows does): it is waited out as
// long as the refusal lasts, however many tries that takes, and the file that stood there is
// replaced then, not before.
#include "winlib/InFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/common/TestEnv.h"
#include "winlib/Owner.h"
#include "winlib/Wide.h"

namespace {

using winlib::FileHandle;

TEST(InFolderTest, ReplaceWaitsOutAHandleThatRefusesItForAMoment) {
  const struct {
    const char* name;
    bool taken;
    int refusalsBeforeClose;  // the test's handle closes after this many refused tries
  } cases[] = {
      {"a free name", false, 0},
      {"a file held open until the first refusal", true, 1},
      {"a file held open until the fourth refusal", true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testenv::TempDir root{"inf"};
    const std::string target = root / "setup.cfg";
    FileHandle held;
    if (c.taken) {
      testenv::WriteFile(target, "old");
      held.reset(::CreateFileA(target.c_str(), GENERIC_READ, 7, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
    }
    FileHandle folder(::CreateFileA(root.Path().c_str(), FILE_LIST_DIRECTORY, 7, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(folder);
    FileHandle file;
    ASSERT_GE(winlib::OpenInFolder(folder.get(), L"~new.tmp", GENERIC_WRITE | DELETE, 0,
                                   FILE_CREATE, FILE_NON_DIRECTORY_FILE, &file), 0);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.get(), "new", 3, &written, nullptr));

    int refusals = 0;
    NTSTATUS status = winlib::ReplaceInFolder(file.get(), folder.get(), L"setup.cfg", [&] {
      // Until it is closed, the old file is still there under its name.
      EXPECT_EQ(testenv::ReadFile(target), "old");
      if (++refusals == c.refusalsBeforeClose) held.reset();
    });
    file.reset();

    EXPECT_GE(status, 0) << "status 0x" << std::hex << status;
    EXPECT_EQ(refusals, c.refusalsBeforeClose);
    EXPECT_EQ(testenv::ReadFile(target), "new");
    EXPECT_FALSE(testenv::FileExists(root / "~new.tmp"));
  }
}

}  // namespace
