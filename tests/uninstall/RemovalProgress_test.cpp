// The progress window of a removal, with the test build of Uninstall.exe that holds the
// removal inside a folder named "held-..." (HeldRemoval.cpp): the test installs an
// application with such a folder, answers the question with Yes, and looks at the window while
// the removal is held there, then lets it finish or presses Cancel.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/common/HeldPoint.h"
#include "tests/uninstall/InstalledApp.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::Answer;
using uninstall_test::Finish;
using uninstall_test::InstalledApp;
using uninstall_test::kYesNo;
using uninstall_test::Question;

namespace {

// Files of the held folder: enough that helpers empty it beside the walk, which removes five
// of them before it holds.
constexpr int kFiles = 200;

// Files and empty folders below Folder: what a removal that stopped must say remains.
size_t EntriesLeft(const std::string& folder) {
  size_t found = 0;
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  bool empty = true;
  do {
    std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    empty = false;
    found += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntriesLeft(folder + "\\" + name)
                                                                : 1;
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  return found + (empty ? 1 : 0);
}

// The window as the shell's looks: its caption, the entry being removed (a path inside the
// install folder), a bar and Cancel.
driver::Window ExpectProgressWindow(const InstalledApp& app, const driver::Process& removal) {
  driver::Window window = driver::Window::WaitFor("Deleting...", driver::kDefaultWait, removal.Id());
  if (!window) return window;
  EXPECT_TRUE(window.ControlByClass("msctls_progress32").visible);
  EXPECT_EQ(window.ButtonTexts(), std::vector<std::string>{"Cancel"});
  driver::WaitUntil([&] { return !window.ControlByClass("Static").text.empty(); });
  std::string shown = window.ControlByClass("Static").text;
  EXPECT_EQ(shown.substr(0, app.appDir.size() + 1), app.appDir + "\\") << shown;
  return window;
}

class RemovalProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.uninstaller = "held\\Uninstall.exe";
    app.Install();
    testenv::MakeFolders(heldFolder);
    for (int i = 0; i < kFiles; ++i) testenv::WriteFile(heldFolder + "\\f" + std::to_string(i), "");
  }
  // The removal run, once it is held in the folder.
  driver::Process StartHeld() {
    EXPECT_EQ(app.Start().WaitExit(), 0u);
    driver::Process removal = Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
    EXPECT_TRUE(held.WaitReached()) << "the removal never reached " << heldFolder;
    return removal;
  }
  // Files left in the held folder.
  int FilesLeft() const {
    int left = 0;
    for (int i = 0; i < kFiles; ++i) left += FileExists(heldFolder + "\\f" + std::to_string(i));
    return left;
  }

  InstalledApp app;
  testenv::HeldPoint held{"held-" + testenv::UniqueName("files")};
  std::string heldFolder = app.appDir + "\\" + held.Point();
};

TEST_F(RemovalProgressTest, LongRemovalShowsTheWindowUntilItIsDone) {
  driver::Process removal = StartHeld();
  driver::Window window = ExpectProgressWindow(app, removal);
  ASSERT_TRUE(window);
  driver::SaveScreenshot("uninstall_progress");
  EXPECT_TRUE(window.Visible());
  held.Release();
  EXPECT_TRUE(window.WaitGone());
  Finish(app.appName);
  EXPECT_FALSE(FolderExists(app.appDir));
  EXPECT_TRUE(FileExists(app.outsideFile));
}

// Cancel pressed while the removal is held among the files of the folder, with helpers
// holding one each: the walk stops at its next file, the helpers finish theirs and take no
// other, so all but a few of the folder's files are still there.
TEST_F(RemovalProgressTest, CancelStopsTheRemovalAndTheBoxSaysWhatRemains) {
  driver::Process removal = StartHeld();
  driver::Window window = ExpectProgressWindow(app, removal);
  ASSERT_TRUE(window);
  window.Click("Cancel");
  // The window takes Cancel while the removal is held, and says so by turning the button off.
  EXPECT_TRUE(driver::WaitUntil([&] { return !window.ControlByText("Cancel").enabled; }));
  held.Release();
  EXPECT_TRUE(window.WaitGone());

  driver::Window box = driver::Window::WaitFor("Uninstall", driver::kDefaultWait, removal.Id());
  ASSERT_TRUE(box);
  std::string text = box.MessageText();
  driver::SaveScreenshot("uninstall_cancelled");
  // "The folder F could not be removed completely. N items remain; the first is P: The
  // removal was cancelled."
  std::string head = "The folder " + app.appDir + " could not be removed completely. ";
  ASSERT_EQ(text.substr(0, head.size()), head) << text;
  size_t count = std::strtoul(text.c_str() + head.size(), nullptr, 10);
  std::string first = "; the first is ";
  size_t at = text.find(first), colon = text.rfind(": ");
  ASSERT_NE(at, std::string::npos) << text;
  ASSERT_NE(colon, std::string::npos) << text;
  std::string firstPath = text.substr(at + first.size(), colon - at - first.size());
  EXPECT_EQ(text.substr(colon + 2), "The removal was cancelled.");
  EXPECT_EQ(count, EntriesLeft(app.appDir)) << text;
  EXPECT_GT(count, 0u);
  EXPECT_GE(FilesLeft(), kFiles - 5 - 2)
      << "the walk removed five files and each of its two helpers the one it held";
  EXPECT_LT(FilesLeft(), kFiles) << "the removal had begun";
  EXPECT_TRUE(FileExists(firstPath) || FolderExists(firstPath)) << firstPath;
  box.Click("OK");
  EXPECT_TRUE(box.WaitGone());
  Finish(app.appName);
  EXPECT_TRUE(FileExists(app.outsideFile));
}

}  // namespace
