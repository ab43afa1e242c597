// The toolkit's message boxes and screen cursor, shown by this test program on a second
// thread (a box blocks its caller) and answered through the window driver.

#include "winlib/ui/Dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "windriver/WindowDriver.h"
#include "winlib/Error.h"
#include "winlib/ui/Application.h"
#include "winlib/ui/Screen.h"

namespace winlib::ui {
namespace {

// A message box always has its icon control; it holds an icon only when the box shows one.
bool HasIcon(const driver::Window& box) {
  for (const driver::Control& c : box.Controls()) {
    bool iconControl = (c.style & SS_TYPEMASK) == SS_ICON;
    if (iconControl && ::SendMessageA(c.hwnd, STM_GETICON, 0, 0) != 0) return true;
  }
  return false;
}

// Shows a box on its own thread and hands back the window that appears with Caption.
template <typename Show>
auto ShowBox(Show show, const std::string& caption, driver::Window& box) {
  auto result = std::async(std::launch::async, show);
  box = driver::Window::WaitFor(caption, driver::kDefaultWait, ::GetCurrentProcessId());
  return result;
}

TEST(MessageBoxes, ShowMessageIsPlainAndCaptionedWithTheTitle) {
  Application.SetTitle("Setup");
  driver::Window box;
  auto done = ShowBox([] { ShowMessage("Could Not Locate Zip File"); }, "Setup", box);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText(), "Could Not Locate Zip File");
  EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"});
  EXPECT_FALSE(HasIcon(box));
  box.Click("OK");
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(MessageBoxes, ErrorBoxShowsTheTextWithAnErrorIcon) {
  Application.SetTitle("Setup");
  driver::Window box;
  auto done = ShowBox([] { Application.ShowException(Error("Failed to set data for 'Programs'")); },
                      "Setup", box);
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText(), "Failed to set data for 'Programs'");
  EXPECT_EQ(box.ButtonTexts(), std::vector<std::string>{"OK"});
  EXPECT_TRUE(HasIcon(box));
  box.Click("OK");
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

struct AnswerCase {
  const char* name;
  std::function<void(const driver::Window&)> answer;
  bool result;
};

TEST(MessageBoxes, ConfirmationIsTrueOnlyForOk) {
  const AnswerCase cases[] = {
      {"OK", [](const driver::Window& b) { b.Click("OK"); }, true},
      {"Cancel", [](const driver::Window& b) { b.Click("Cancel"); }, false},
      {"closed", [](const driver::Window& b) { b.Close(); }, false},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver::Window box;
    auto answer = ShowBox([] { return ConfirmOkCancel("Installing Books on C:\\Apps\\Books\\"); },
                          "Confirm", box);
    ASSERT_TRUE(box);
    EXPECT_EQ(box.MessageText(), "Installing Books on C:\\Apps\\Books\\");
    EXPECT_EQ(box.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_TRUE(HasIcon(box));
    c.answer(box);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answer.get(), c.result);
  }
}

TEST(ScreenCursor, HourglassUntilSetBack) {
  Screen.SetCursor(crHourGlass);
  EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
  EXPECT_EQ(Screen.Cursor(), -11);
  Screen.SetCursor(crDefault);
  EXPECT_EQ(Screen.Cursor(), crDefault);
  EXPECT_EQ(Screen.CursorHandle(), ::LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
}  // namespace winlib::ui
