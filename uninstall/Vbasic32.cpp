#include "uninstall/Vbasic32.h"

#include <windows.h>

#include <vector>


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
    // Nothing of the new process is kept: the thread's handle goes first, then the process's.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 1;
  }
  ::MessageBoxA(nullptr, "Failed to execute program.", "Error", MB_OKCANCEL);
  return 0;
}
