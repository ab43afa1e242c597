// RunProgram, called in the test program itself; its failure box is answered from the main
// thread while the call waits for it on a second one.
#include "uninstall/Vbasic32.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/common/TestEnv.h"
#include "windriver/WindowDriver.h"

namespace {

TEST(RunProgramTest, MissingProgramShowsTheFailureOnceAndGivesZero) {
  testenv::TempDir dir("run");
  std::int16_t result = -1;
  std::string missing = dir / "no such program.exe";
  std::thread call([&] { result = RunProgram("\"" + missing + "\""); });
  driver::Window box = driver::Window::WaitFor("Error", driver::kDefaultWait,
                                               ::GetCurrentProcessId());
  if (box) {
    EXPECT_EQ(box.MessageText(), "Failed to execute program.");
    EXPECT_EQ(box.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel"}));
    driver::SaveScreenshot("runprogram_failed");
    box.Click("Cancel");
  }
  call.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(driver::Window::Find("Error", driver::milliseconds{300}, ::GetCurrentProcessId()));
}

TEST(RunProgramTest, StartedProgramGetsTheCallersFolderAndEnvironment) {
  testenv::TempDir dir("run");
  char before[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, before);
  ::SetCurrentDirectoryA(dir.Path().c_str());
  std::string marker = testenv::UniqueName("marker");
  ::SetEnvironmentVariableA("UNINSTALL_TEST_MARKER", marker.c_str());
  // cmd expands the variable from its own environment and writes into its current folder.
  std::int16_t result =
      RunProgram("cmd.exe /c \"echo %UNINSTALL_TEST_MARKER%>probe.txt&cd>>probe.txt\"");
  ::SetEnvironmentVariableA("UNINSTALL_TEST_MARKER", nullptr);
  ::SetCurrentDirectoryA(before);
  EXPECT_EQ(result, 1);

  std::string probe = dir / "probe.txt";
  std::string text;
  EXPECT_TRUE(driver::WaitUntil([&] {
    if (!testenv::FileExists(probe)) return false;
    text = testenv::ReadFile(probe);
    return text.find('\n') != text.rfind('\n');
  }));
  EXPECT_EQ(text, marker + "\r\n" + dir.Path() + "\r\n");
}

}  // namespace
