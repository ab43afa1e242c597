// Works one installation of a kit with Setup.exe as a user would, for timing: starts
// KIT\Setup.exe with the given first argument ("network" skips the shortcuts), types FOLDER,
// presses OK, confirms, and waits for the completion box, which it answers.
//   setupdriver.exe KIT FOLDER [ARGUMENT]
// Prints the seconds from the confirmation's OK to the completion box, then its text.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "windriver/WindowDriver.h"

using driver::Window;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: setupdriver KIT FOLDER [ARGUMENT]\n");
    return 2;
  }
  std::string kit = argv[1];
  if (kit.back() != '\\') kit += '\\';
  std::string folder = argv[2];
  std::string argument = argc > 3 ? argv[3] : "";

  driver::Process setup = driver::Process::Start(kit + "Setup.exe", argument, kit);
  Window form;
  // The window's caption is the kit's AppName followed by " Setup"; its edit box is the
  // only one among the program's windows.
  driver::WaitUntil([&] {
    for (const Window& w : Window::VisibleWindows(setup.Id())) {
      if (w.ControlByClass("Edit").hwnd) form = w;
    }
    return static_cast<bool>(form);
  });
  if (!form) {
    std::fprintf(stderr, "no install-folder window\n");
    return 1;
  }
  form.SetEditText(folder);
  form.Click("OK");
  Window confirm = Window::WaitFor("Confirm", driver::kDefaultWait, setup.Id());
  if (!confirm) return 1;
  auto start = std::chrono::steady_clock::now();
  confirm.Click("OK");
  Window box = Window::WaitFor("Setup", driver::milliseconds{600000}, setup.Id());
  auto end = std::chrono::steady_clock::now();
  if (!box) return 1;
  std::string text = box.MessageText();
  box.Click("OK");
  setup.WaitExit();
  std::printf("%.3f\n%s\n", std::chrono::duration<double>(end - start).count(), text.c_str());
  return text.find("Installation Complete.") == std::string::npos ? 1 : 0;
}
