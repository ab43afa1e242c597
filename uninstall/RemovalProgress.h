#pragma once
// The window a removal shows once it has taken more than a moment, with the look of the
// shell's own progress window for a deletion: captioned "Deleting...", the entry being removed,
// a moving bar and Cancel. It asks nothing. The uninstaller has one thread and no message
// loop, so the window is made and its messages are handled from the removal's own calls.

#include <windows.h>

#include <cstddef>
#include <string>

#include "winlib/DeletionProgress.h"

class RemovalProgress : public winlib::DeletionProgress {
 public:
  // The removal starts now; the window shows once Delay milliseconds have gone by.
  explicit RemovalProgress(DWORD delay = 500);
  ~RemovalProgress() override;  // the window goes with the object
  RemovalProgress(const RemovalProgress&) = delete;
  RemovalProgress& operator=(const RemovalProgress&) = delete;

  void Removing(const std::wstring& path, std::size_t removed) override;
  // True from the moment the user pressed Cancel (or closed the window, or pressed Esc).
  bool Cancelled() override;

  // What a test build of the uninstaller sees of every removal, so that it can hold one at a
  // point fixed by construction while a test looks at the window. There is none unless such a
  // build sets one: only code inside the process can, and the program never does.
  class Hold {
   public:
    virtual ~Hold() = default;
    // Before each entry told, on the removal's thread: true holds the removal there, the
    // window showing once its delay has gone by and answering, until Released is true.
    virtual bool HoldsAt(const std::wstring& path) = 0;
    virtual bool Released() = 0;
  };
  static void SetHold(Hold* hold);

 private:
  // At most every few hundredths of a second: shows the window when it is time, puts the
  // latest path in it and handles the messages waiting for it.
  void Tick();
  void Show();
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  DWORD start_;
  DWORD delay_;
  DWORD nextTick_;
  HWND window_ = nullptr;
  bool cancelled_ = false;
  std::wstring path_;   // the entry last told
  bool pathShown_ = true;
};
