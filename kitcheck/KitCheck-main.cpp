// KitCheck.exe: the kit checker as a Windows console program. Reports are UTF-8, as the
// native command's are, so the console is told so.
#include <windows.h>

#include "kitcheck/KitCheck.h"

int main(int argc, char** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  return kitcheck::KitCheckMain(argc, argv);
}
