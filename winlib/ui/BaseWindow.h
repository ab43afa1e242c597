#pragma once
// The one window procedure of the toolkit's own windows. CreateWindowExA hands it the C++
// object, which it keeps at WM_NCCREATE; from then on it only forwards each message to the
// object's HandleMessage. An exception never leaves it: a handler's error is shown in the
// application's standard error box and the message counts as handled.

#include <windows.h>

#include <string>

#include "winlib/ui/Types.h"

namespace winlib::ui {

class BaseWindow : public TObject {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // The toolkit object of one of its own windows; nullptr for any other window.
  static BaseWindow* FromHandle(HWND hwnd);

 protected:
  BaseWindow() = default;
  ~BaseWindow() override;

  struct CreateParams {
    const char* className;
    std::string caption{};
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    HWND owner = nullptr;
    UINT classStyle = 0;
  };
  // Registers the class on first use and creates the window; raises winlib::Error on failure.
  void CreateHandle(const CreateParams& params);
  // Destroys the window while the whole object is still alive to receive its last messages.
  void DestroyHandle();

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

}  // namespace winlib::ui
