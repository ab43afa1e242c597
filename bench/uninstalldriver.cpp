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

namespace {

// A visible box of the process Pid captioned Caption, or none. The removal's calls go through
// the same wineserver as this look, every 20 ms: asking the system for windows of the dialog
// class with that caption costs it a few requests, where Window::Find reads the caption,
// process and state of every top-level window, a share of the server the removal would miss.
Window FindBox(DWORD pid, const wchar_t* caption) {
  for (HWND box = nullptr; (box = ::FindWindowExW(nullptr, box, L"#32770", caption));) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(box, &owner);
    if (owner == pid && ::IsWindowVisible(box)) return Window(box);
  }
  return Window();
}

}  // namespace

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
    box = FindBox(removal.Id(), L"Finished");
    if (!box) box = FindBox(removal.Id(), L"Uninstall");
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
