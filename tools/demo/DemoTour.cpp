// Works the installer and the uninstaller as a user would and tells what happened:
//   DemoTour KIT_FOLDER          install from the kit, show the result, uninstall, show again
//   DemoTour --show APPNAME DIR [CONFIG]
//                                only show what an installation of APPNAME in DIR left; the
//                                registry value shown is the one CONFIG's [UnRegistry] names
//                                (DIR\setup.cfg when not given)
// Screenshots of every window on the way go to the artifacts folder beside the build's bin.
// Whatever the window driver reports on the way is printed to standard error and makes the
// tour end with exit code 1.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "tools/demo/InstallState.h"
#include "windriver/Failure.h"
#include "windriver/Inspect.h"
#include "windriver/WindowDriver.h"
#include "winlib/Owner.h"
#include "winlib/Registry.h"

using driver::milliseconds;
using driver::Window;

namespace {

const char* kAppName = "Payroll";
const char* kDataKey = "Software\\Payroll";
const char* kDataValue = "DataDir";

int step = 0;
std::atomic<bool> driverFailed{false};

void PrintFailure(const char*, int, const std::string& message) {
  std::fprintf(stderr, "DemoTour: %s\n", message.c_str());
  driverFailed = true;
}

std::string Shot(const std::string& what) {
  char name[64];
  std::snprintf(name, sizeof name, "demo-%02d-%s", ++step, what.c_str());
  return driver::SaveScreenshot(name);
}

// Shows a message box's text, keeps a picture of it and presses Button.
void Answer(const Window& box, const std::string& shotName, const std::string& button) {
  std::printf("  [%s] \"%s\"  -> %s\n", box.Caption().c_str(), box.MessageText().c_str(),
              button.c_str());
  Shot(shotName);
  box.Click(button);
  box.WaitGone(milliseconds{5000});
}

BOOL CALLBACK FindReadMeViewer(HWND hwnd, LPARAM found) {
  char caption[256] = "";
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  if (::IsWindowVisible(hwnd) && std::string(caption).find("ReadMe") != std::string::npos) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Closes the viewer that the installer opened the read-me in, if one came up.
void CloseReadMeViewer() {
  HWND viewer = nullptr;
  driver::WaitUntil(
      [&] {
        ::EnumWindows(FindReadMeViewer, reinterpret_cast<LPARAM>(&viewer));
        return viewer != nullptr;
      },
      milliseconds{8000});
  if (!viewer) return;
  char caption[256] = "";
  ::GetWindowTextA(viewer, caption, sizeof caption);
  std::printf("  The read-me opened in its viewer: \"%s\"\n", caption);
  Shot("readme");
  ::PostMessageA(viewer, WM_CLOSE, 0, 0);
}

bool Install(const std::string& kit, demo::Installation& installation) {
  std::printf("\n== Installing: %sSetup.exe started from the kit folder\n", kit.c_str());
  driver::Process setup = driver::Process::Start(kit + "Setup.exe", "", kit);
  Window form = Window::WaitFor(std::string(kAppName) + " Setup");
  if (!form) return false;
  std::string folder = form.ControlByClass("Edit").text;
  std::printf("  [%s] \"%s\"\n", form.Caption().c_str(), form.ControlByClass("Static").text.c_str());
  std::printf("  proposed folder: %s\n", folder.c_str());
  Shot("setup-window");

  form.Click("OK");
  Window confirm = Window::WaitFor("Confirm");
  if (!confirm) return false;
  Answer(confirm, "confirm", "OK");

  // The installer reports each pass's trouble and the result in boxes captioned "Setup".
  while (setup.Running()) {
    Window box = Window::Find("Setup", milliseconds{300}, setup.Id());
    if (box) Answer(box, "setup-message", "OK");
  }
  CloseReadMeViewer();
  DWORD code = setup.WaitExit();
  std::printf("  Setup.exe ended with exit code %lu\n", code);

  installation.installDir = folder.empty() || folder.back() != '\\' ? folder + "\\" : folder;
  return true;
}

void RunApplicationOnce() {
  // What the application would do on its first run: remember where its data lives. The
  // uninstaller's configuration names this value for removal.
  winlib::TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  registry.OpenKey(kDataKey, true);
  registry.WriteString(kDataValue, "C:\\PayrollData");
}

bool Uninstall() {
  std::string command = demo::UninstallCommand(kAppName);
  std::printf("\n== Uninstalling: running the uninstall entry's command %s\n", command.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string line = command;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    std::printf("  the command could not be started (error %lu)\n", ::GetLastError());
    return false;
  }
  winlib::Handle thread(process.hThread);
  winlib::Handle program(process.hProcess);
  ::WaitForSingleObject(program.get(), 15000);
  std::printf("  Uninstall.exe copied itself to the temporary folder and started the copy\n");

  Window question = Window::WaitFor("Uninstall");
  if (!question) return false;
  Answer(question, "uninstall-question", "Yes");
  Window finished = Window::WaitFor("Finished", milliseconds{30000});
  if (!finished) return false;
  driver::Process copy = driver::Process::Behind(finished);
  Answer(finished, "uninstall-finished", "OK");
  driver::WaitUntil([&] { return !copy.Running(); }, milliseconds{10000});
  return true;
}

int Tour(int argc, char** argv) {
  demo::Installation installation{kAppName, "", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", kDataKey,
                                  kDataValue};
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--show") {
    installation.appName = argv[2];
    installation.installDir = argv[3];
    if (installation.installDir.back() != '\\') installation.installDir += "\\";
    std::string config = argc == 5 ? argv[4] : installation.installDir + "setup.cfg";
    if (!demo::ReadUnRegistry(config, installation)) {
      std::fprintf(stderr, "DemoTour: %s names no [UnRegistry] value\n", config.c_str());
    }
    demo::PrintState(installation);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: DemoTour KIT_FOLDER | DemoTour --show APPNAME INSTALL_FOLDER [CONFIG]\n");
    return 2;
  }
  std::string kit = argv[1];
  if (kit.back() != '\\') kit += "\\";
  demo::ReadUnRegistry(kit + "Setup.Cfg", installation);

  if (!Install(kit, installation)) return 1;
  RunApplicationOnce();
  std::printf("\n== What the installation left (after the application's first run)\n");
  demo::PrintState(installation);

  if (!Uninstall()) return 1;
  std::printf("\n== What is left after the uninstallation\n");
  demo::PrintState(installation);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  driver::SetFailureReporter(PrintFailure);
  driver::ComScope com;
  int code = Tour(argc, argv);
  return code == 0 && driverFailed ? 1 : code;
}
