// Works one removal run of Uninstall.exe as a user would, for timing: starts
// RUN\uninstall.exe, which finds uninstall.cfg beside itself and so runs removal mode at once,
// answers the question about the install folder with Yes and waits for the closing box, which
// it answers.
//   uninstalldriver.exe RUN
// Prints the seconds from the Yes to the closing box. Fails when a box says that something
// of the folder stayed, or when no closing box comes.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "windriver/WindowDriver.h"

using driver::Window;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: uninstalldriver RUN\n");
    return 2;
  }
  std::string run = argv[1];
  if (run.back() != '\\') run += '\\';

  driver::Process removal = driver::Process::Start(run + "uninstall.exe", "", run);
  Window question = Window::WaitFor("Uninstall", driver::kDefaultWait, removal.Id());
  if (!question) return 1;
  auto start = std::chrono::steady_clock::now();
  question.Click("Yes");
  if (!question.WaitGone()) return 1;
  // After the removal either the closing box or, before it, a box that tells what stayed.
  Window box;
  driver::WaitUntil([&] {
    box = Window::Find("Finished", driver::milliseconds{0}, removal.Id());
    if (!box) box = Window::Find("Uninstall", driver::milliseconds{0}, removal.Id());
    return static_cast<bool>(box);
  }, driver::milliseconds{600000});
  auto end = std::chrono::steady_clock::now();
  if (!box) {
    std::fprintf(stderr, "no closing box\n");
    return 1;
  }
  if (box.Caption() != "Finished") {
    std::fprintf(stderr, "%s\n", box.MessageText().c_str());
    return 1;
  }
  box.Click("OK");
  removal.WaitExit();
  std::printf("%.3f\n", std::chrono::duration<double>(end - start).count());
  return 0;
}
