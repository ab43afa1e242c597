// The ways out of the installer's window, each ending the program with the exit code of a
// cancel (2), and Enter pressing the button that has the focus, OK when the focus is in the
// edit box.

#include <functional>
#include <string>

#include "tests/setup/SetupFixture.h"

namespace setuptest {
namespace {

constexpr const char* kPayroll = "[Settings]\r\nAppName=Payroll\r\nInstallPath=Payroll\r\n";

struct EndCase {
  const char* name;
  std::function<void(const driver::Window&)> act;
};

TEST_F(SetupTest, EachWayOutEndsTheProgramAsCancelled) {
  const EndCase cases[] = {
      {"Cancel button", [](const driver::Window& w) { w.Click("Cancel"); }},
      {"Esc in the folder box", [](const driver::Window& w) { w.PressEscape(); }},
      {"Enter with the focus on Cancel",
       [](const driver::Window& w) {
         for (int i = 0; i < 3; ++i) w.PressKey(VK_TAB);
         w.PressEnter();
       }},
      {"close box", [](const driver::Window& w) { w.Close(); }},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver::Process setup = Start(kPayroll);
    driver::Window main = MainWindow(setup, "Payroll Setup");
    driver::Window splash = Splash(setup);
    ASSERT_TRUE(main && splash);
    c.act(main);
    EXPECT_EQ(setup.WaitExit(), 2u);
  }
}

TEST_F(SetupTest, EnterPressesTheFocusedButtonElseOk) {
  driver::Process setup = Start(kPayroll);
  driver::Window main = MainWindow(setup, "Payroll Setup");
  ASSERT_TRUE(main);
  // Enter in the edit box presses OK; without an archive the install procedure stops at once.
  main.PressEnter();
  driver::Window box = driver::Window::WaitFor("Setup", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(box);
  EXPECT_EQ(box.MessageText(), "Could Not Locate Zip File");
  box.Click("OK");
  ASSERT_TRUE(box.WaitGone());
  EXPECT_FALSE(driver::Window::Find("Select Directory", driver::milliseconds{0}, setup.Id()));

  main.PressKey(VK_TAB);
  // Keys arrive through the input queue, a moment after they are sent.
  EXPECT_TRUE(driver::WaitUntil([&] { return main.FocusedControl().text == "Browse"; }));
  EXPECT_EQ(main.ControlByText("Browse").style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(main.ControlByText("OK").style & BS_TYPEMASK, BS_PUSHBUTTON);
  main.PressEnter();
  driver::Window dialog =
      driver::Window::WaitFor("Select Directory", driver::kDefaultWait, setup.Id());
  ASSERT_TRUE(dialog);
  dialog.PressEscape();
  ASSERT_TRUE(dialog.WaitGone());
  EXPECT_TRUE(driver::WaitUntil([&] { return main.FocusedControl().text == "Browse"; }))
      << "the focus comes back where it was, not " << main.FocusedControl().text;
  EXPECT_TRUE(setup.Running());
  setup.Kill();
}

}  // namespace
}  // namespace setuptest
