#include "winlib/ui/Dialogs.h"

#include <windows.h>

namespace winlib::ui {

void ShowMessage(const std::string& text) {
  ::MessageBoxA(::GetActiveWindow(), text.c_str(), "Setup", MB_OK | MB_TASKMODAL);
}

}  // namespace winlib::ui
