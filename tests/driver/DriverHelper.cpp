// A stand-in for a program under test, started by the driver's own tests:
//   driver_helper exit N                ends with exit code N
//   driver_helper cwd FILE              writes its current folder to FILE
//   driver_helper window CAPTION FILE   shows a window with an Arial 14 px bold label, an edit
//                                       box and a default OK button; OK writes the edit box's
//                                       text to FILE and ends with 4, closing ends with 3
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr int kEditId = 101;
const char* g_okFile = "";

LRESULT CALLBACK HelperWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char text[256] = {};
        ::GetDlgItemTextA(hwnd, kEditId, text, sizeof text);
        std::ofstream(g_okFile, std::ios::binary) << text;
        ::PostQuitMessage(4);
      }
      return 0;
    case WM_CLOSE:
      ::PostQuitMessage(3);
      return 0;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

int ShowWindowUntilClosed(const char* caption) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = HelperWindowProc;
  windowClass.hInstance = ::GetModuleHandleA(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "DriverHelperWindow";
  ::RegisterClassA(&windowClass);
  HWND window = ::CreateWindowExA(0, windowClass.lpszClassName, caption,
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 300, 200, 260, 140,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
  HFONT font = ::CreateFontA(-14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, "Arial");
  HWND label = ::CreateWindowExA(0, "Static", "Helper label", WS_CHILD | WS_VISIBLE, 10, 10, 200,
                                 20, window, reinterpret_cast<HMENU>(100), nullptr, nullptr);
  ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HWND edit = ::CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP,
                                10, 35, 200, 21, window, reinterpret_cast<HMENU>(kEditId),
                                nullptr, nullptr);
  ::CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10,
                    65, 75, 25, window, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  ::ShowWindow(window, SW_SHOW);
  ::SetFocus(edit);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageA(window, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  ::DestroyWindow(window);
  ::DeleteObject(font);
  return static_cast<int>(message.wParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "cwd") == 0) {
    char folder[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    std::ofstream(argv[2], std::ios::binary) << folder;
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "window") == 0) {
    g_okFile = argv[3];
    return ShowWindowUntilClosed(argv[2]);
  }
  return 100;
}
