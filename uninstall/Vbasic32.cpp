#include "uninstall/Vbasic32.h"

#include <windows.h>

#include <vector>

#include "winlib/Owner.h"

static_assert(sizeof(void*) != 4 || sizeof(STARTUPINFOA) == 68);

std::int16_t RunProgram(const std::string& CommandLine) {
  STARTUPINFOA startup{};
  // 68 is the size of STARTUPINFOA in a 32-bit process; no STARTF_ flag, so the program
  // starts with its default window state, standard handles and desktop.
  startup.cb = 68;
  PROCESS_INFORMATION process{};
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(CommandLine.begin(), CommandLine.end());
  line.push_back('\0');
  if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                       nullptr, nullptr, &startup, &process)) {
    winlib::Handle thread(process.hThread);
    winlib::Handle program(process.hProcess);
    return 1;
  }
  ::MessageBoxA(nullptr, "Failed to execute program.", "Error", MB_OKCANCEL);
  return 0;
}
