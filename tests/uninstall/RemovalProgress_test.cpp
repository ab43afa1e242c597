// The progress window of a removal that takes more than a moment, with the real Uninstall.exe:
// the test installs an application with a large tree, answers the question with Yes and
// looks at the window, lets it finish or presses Cancel.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/uninstall/InstalledApp.h"

using testenv::FileExists;
using testenv::FolderExists;
using uninstall_test::Answer;
using uninstall_test::Finish;
using uninstall_test::InstalledApp;
using uninstall_test::kYesNo;
using uninstall_test::Question;

namespace {

// Enough entries that the removal outlasts the window's delay and a test's look at it even
// at the speed of the file system under Wine.
constexpr int kFolders = 40;
constexpr int kFiles = 20000;

void MakeTree(const std::string& top) {
  for (int folder = 0; folder < kFolders; ++folder) {
    testenv::MakeFolders(top + "\\d" + std::to_string(folder));
  }
  for (int i = 0; i < kFiles; ++i) {
    std::string path = top + "\\d" + std::to_string(i % kFolders) + "\\f" + std::to_string(i);
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    ::CloseHandle(file);
  }
}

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
    app.Install();
    MakeTree(app.appDir + "\\Big");
  }
  InstalledApp app;
};

TEST_F(RemovalProgressTest, LongRemovalShowsTheWindowUntilItIsDone) {
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  driver::Process removal = Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  driver::Window window = ExpectProgressWindow(app, removal);
  driver::SaveScreenshot("uninstall_progress");
  EXPECT_TRUE(window.WaitGone(driver::milliseconds{240000}));
  Finish(app.appName);
  EXPECT_FALSE(FolderExists(app.appDir));
  EXPECT_TRUE(FileExists(app.outsideFile));
}

TEST_F(RemovalProgressTest, CancelStopsTheRemovalAndTheBoxSaysWhatRemains) {
  EXPECT_EQ(app.Start().WaitExit(), 0u);
  driver::Process removal = Answer("Uninstall", Question(app.appDir), kYesNo, "Yes");
  driver::Window window = ExpectProgressWindow(app, removal);
  ASSERT_TRUE(window);
  window.Click("Cancel");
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
  EXPECT_LT(count, static_cast<size_t>(kFiles)) << "the removal had begun";
  EXPECT_TRUE(FileExists(firstPath) || FolderExists(firstPath)) << firstPath;
  box.Click("OK");
  EXPECT_TRUE(box.WaitGone());
  Finish(app.appName);
  EXPECT_TRUE(FileExists(app.outsideFile));
}

}  // namespace
