// Browse: the folder dialog starts in the process's current folder; a typed folder that does
// not exist is made after the question, and edtPath then shows exactly the chosen folder;
// a dialog left without OK changes nothing.

#include <functional>
#include <string>
#include <vector>

#include "tests/setup/SetupFixture.h"

namespace setuptest {
namespace {

constexpr const char* kPayroll = "[Settings]\r\nAppName=Payroll\r\nInstallPath=Payroll\r\n";
constexpr const char* kQuestion = "The specified directory does not exist. Create it?";

class BrowseTest : public SetupTest {
 protected:
  // Starts Setup.exe, sets edtPath to Start and opens the folder dialog.
  driver::Window OpenDialog(driver::Process& setup, driver::Window& main) {
    main = MainWindow(setup, "Payroll Setup");
    if (!main) return {};
    main.Click("Browse");
    return driver::Window::WaitFor("Select Directory", driver::kDefaultWait, setup.Id());
  }
};

bool SamePath(const std::string& a, const std::string& b) {
  return ::lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

TEST_F(BrowseTest, TypedFolderIsCreatedAfterYesAndShownAsChosen) {
  driver::Process setup = Start(kPayroll);
  driver::Window main;
  driver::Window dialog = OpenDialog(setup, main);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(SamePath(dialog.ControlByClass("Edit").text, elsewhere()))
      << dialog.ControlByClass("Edit").text << " is not the current folder " << elsewhere();
  EXPECT_EQ(dialog.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel"}));
  driver::SaveScreenshot("setup-browse-dialog");

  std::string target = dir_ / "made\\deeper";
  dialog.SetEditText(target);
  dialog.Click("OK");
  driver::Window question = driver::Window::WaitFor("Confirm", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(question);
  EXPECT_EQ(question.MessageText(), kQuestion);
  EXPECT_EQ(question.ButtonTexts(), (std::vector<std::string>{"Yes", "No"}));
  driver::SaveScreenshot("setup-browse-question");

  question.Click("No");
  ASSERT_TRUE(question.WaitGone());
  EXPECT_TRUE(dialog.Visible()) << "No keeps the dialog open";
  EXPECT_FALSE(testenv::FolderExists(dir_ / "made"));

  dialog.Click("OK");
  question = driver::Window::WaitFor("Confirm", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(question);
  question.Click("Yes");
  ASSERT_TRUE(dialog.WaitGone());
  EXPECT_TRUE(testenv::FolderExists(target));
  EXPECT_EQ(main.ControlByClass("Edit").text, target);
  setup.Kill();
}

TEST_F(BrowseTest, ExistingFolderTypedRelativeIsTakenWithoutQuestion) {
  testenv::MakeFolders(elsewhere() + "\\Existing");
  driver::Process setup = Start(kPayroll);
  driver::Window main;
  driver::Window dialog = OpenDialog(setup, main);
  ASSERT_TRUE(dialog);
  dialog.SetEditText("Existing");
  dialog.Click("OK");
  ASSERT_TRUE(dialog.WaitGone());
  EXPECT_FALSE(driver::Window::Find("Confirm", driver::milliseconds{300}, setup.Id()));
  std::string shown = main.ControlByClass("Edit").text;
  EXPECT_TRUE(SamePath(shown, elsewhere() + "\\Existing")) << shown;
  EXPECT_NE(shown.back(), '\\');
  setup.Kill();
}

TEST_F(BrowseTest, FolderThatCannotBeMadeIsReportedAndTheDialogStaysOpen) {
  driver::Process setup = Start(kPayroll);
  driver::Window main;
  driver::Window dialog = OpenDialog(setup, main);
  ASSERT_TRUE(dialog);
  std::string before = main.ControlByClass("Edit").text;
  std::string bad = dir_ / "bad|name";  // "|" is never allowed in a file name
  dialog.SetEditText(bad);
  dialog.Click("OK");
  driver::Window question = driver::Window::WaitFor("Confirm", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(question);
  question.Click("Yes");

  driver::Window error = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(error);
  EXPECT_EQ(error.MessageText().rfind(
                "The folder " + bad +
                    " could not be made. Type another name, or choose a folder in "
                    "which you may make folders. The system's reason: CreateDirectoryA(" +
                    bad + "): ",
                0),
            0u)
      << error.MessageText();
  EXPECT_EQ(error.ButtonTexts(), std::vector<std::string>{"OK"});
  driver::SaveScreenshot("setup-browse-error");
  error.Click("OK");
  ASSERT_TRUE(error.WaitGone());

  EXPECT_TRUE(dialog.Visible());
  dialog.Click("Cancel");
  ASSERT_TRUE(dialog.WaitGone());
  EXPECT_EQ(main.ControlByClass("Edit").text, before);
  EXPECT_TRUE(setup.Running());
  setup.Kill();
}

// Double clicks at a point of the screen, as the user's mouse does.
void DoubleClickAt(POINT at) {
  ::SetCursorPos(at.x, at.y);
  // The four events carry one time: the system tells a double click by the times the
  // clicks carry, so a busy machine that delivers the second late cannot split the pair.
  const DWORD now = ::GetTickCount();
  INPUT clicks[4] = {};
  for (int i = 0; i < 4; ++i) {
    clicks[i].type = INPUT_MOUSE;
    clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    clicks[i].mi.time = now;
  }
  ::SendInput(4, clicks, sizeof(INPUT));
}

TEST_F(BrowseTest, FolderListWalksInAndChoosesWithTheKeyboard) {
  for (const char* name : {"Beta", "alpha\\Inner"}) {
    testenv::MakeFolders(elsewhere() + "\\" + name);
  }
  driver::Process setup = Start(kPayroll);
  driver::Window main;
  driver::Window dialog = OpenDialog(setup, main);
  ASSERT_TRUE(dialog);
  driver::Control list = dialog.ControlByClass("ListBox");
  ASSERT_TRUE(list.hwnd);
  EXPECT_EQ(::SendMessageA(list.hwnd, LB_GETCOUNT, 0, 0), 3) << "\"..\", alpha and Beta";

  // Double click on "alpha" (the second line) walks into it.
  int line = static_cast<int>(::SendMessageA(list.hwnd, LB_GETITEMHEIGHT, 0, 0));
  POINT at{list.rect.left + 30, list.rect.top + 2 + line + line / 2};
  ::ClientToScreen(dialog.Handle(), &at);
  std::string alpha = elsewhere() + "\\alpha";
  auto walkedIn = [&] {
    return SamePath(dialog.ControlByClass("Edit").text, alpha) &&
           ::SendMessageA(list.hwnd, LB_GETCOUNT, 0, 0) == 2;
  };
  // Mouse input goes to the foreground window only. Like a user, try again when nothing
  // happened: each try waits as long as a window would, so a slow answer is never taken for
  // none and clicked into again.
  for (int attempt = 0; attempt < 3 && !walkedIn(); ++attempt) {
    driver::WaitUntil([&] {
      ::SetForegroundWindow(dialog.Handle());
      return driver::Window::Foreground().Handle() == dialog.Handle();
    });
    DoubleClickAt(at);
    driver::WaitUntil(walkedIn);
  }
  EXPECT_TRUE(walkedIn()) << dialog.ControlByClass("Edit").text;

  // The list keeps the focus from the click: Down twice to "Inner", then Enter for OK.
  dialog.PressKey(VK_DOWN);
  dialog.PressKey(VK_DOWN);
  EXPECT_TRUE(driver::WaitUntil(
      [&] { return SamePath(dialog.ControlByClass("Edit").text, alpha + "\\Inner"); }))
      << dialog.ControlByClass("Edit").text;
  dialog.PressEnter();
  ASSERT_TRUE(dialog.WaitGone());
  EXPECT_TRUE(SamePath(main.ControlByClass("Edit").text, alpha + "\\Inner"))
      << main.ControlByClass("Edit").text;
  setup.Kill();
}

struct DismissCase {
  const char* name;
  std::function<void(const driver::Window&)> dismiss;
};

TEST_F(BrowseTest, DialogLeftWithoutOkChangesNothing) {
  const DismissCase cases[] = {
      {"Cancel button", [](const driver::Window& d) { d.Click("Cancel"); }},
      {"Esc", [](const driver::Window& d) { d.PressEscape(); }},
      {"close box", [](const driver::Window& d) { d.Close(); }},
  };
  driver::Process setup = Start(kPayroll);
  driver::Window main = MainWindow(setup, "Payroll Setup");
  ASSERT_TRUE(main);
  main.SetEditText("X:\\Kept\\Folder");
  for (const DismissCase& c : cases) {
    SCOPED_TRACE(c.name);
    main.Click("Browse");
    driver::Window dialog =
        driver::Window::WaitFor("Select Directory", driver::kDefaultWait, setup.Id());
    ASSERT_TRUE(dialog);
    dialog.SetEditText(dir_ / "never");
    c.dismiss(dialog);
    ASSERT_TRUE(dialog.WaitGone());
    EXPECT_FALSE(driver::Window::Find("Confirm", driver::milliseconds{0}, setup.Id()));
    EXPECT_EQ(main.ControlByClass("Edit").text, "X:\\Kept\\Folder");
    EXPECT_FALSE(testenv::FolderExists(dir_ / "never"));
  }
  setup.Kill();
}

}  // namespace
}  // namespace setuptest
