#pragma once
// Drives real windows of programs under test the way a user would: start a program, wait for
// a window or message box by its caption, read texts, places and fonts, press buttons, type,
// send Enter or Esc, read the exit code, and keep a screenshot of the screen.
//
// Everything works by window handles, so it serves both another process (Setup.exe started
// by the test) and boxes that the test program itself shows on a second thread. What goes
// wrong is reported through Failure.h, so the same driver serves the tests and the demo.

#include <windows.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "winlib/Owner.h"

namespace driver {

using std::chrono::milliseconds;
// How long a window or a process is waited for unless a caller says otherwise. A wait ends as
// soon as the window is there, so it costs only a failing run; it is long because the suite
// runs the engine's processor-heavy tests beside the window tests, and on a loaded machine a
// program under Wine has been seen to take more than 15 s to show its first box.
inline constexpr milliseconds kDefaultWait{60000};

struct Font {
  std::string face;  // "Arial"
  int height = 0;    // character height in pixels (LOGFONT lfHeight made positive)
  bool bold = false;
  int charset = 0;
};

struct Control {
  HWND hwnd = nullptr;
  std::string className;  // "Button", "Edit", "Static", ...
  std::string text;
  int id = 0;
  RECT rect{};  // in the client coordinates of the parent window
  bool visible = false;
  bool enabled = false;
  LONG style = 0;
};

class Window;

// A program started for a test, or the one behind a window the test found. The destructor
// ends a started program if it still runs.
class Process {
 public:
  // Starts Program (a full path) with Arguments as the rest of the command line, in Folder
  // (the current folder of the new process; empty: the test's own).
  static Process Start(const std::string& program, const std::string& arguments = "",
                       const std::string& folder = "");
  // The process that shows Window, opened at once so that its exit code can still be read
  // after it has ended. It is left running when the object goes: the test did not start it
  // and may still have to answer it. Empty (no Id, not Running) when the window has gone.
  static Process Behind(const Window& window);
  Process(Process&&) noexcept;
  Process& operator=(Process&&) noexcept;
  ~Process();

  DWORD Id() const { return id_; }
  bool Running() const;
  // The exit code once the process has ended; reports a failure (and returns 0xFFFFFFFF) when
  // it is still running after Wait.
  DWORD WaitExit(milliseconds wait = kDefaultWait);
  void Kill();

 private:
  Process() = default;
  winlib::Handle process_;
  DWORD id_ = 0;
  bool started_ = false;  // by Start: ended with the object
};

class Window {
 public:
  Window() = default;
  explicit Window(HWND hwnd) : hwnd_(hwnd) {}

  // The first visible top-level window whose caption is exactly Caption (of process Pid when
  // Pid is not 0). Reports a failure and returns an empty Window after Wait.
  static Window WaitFor(const std::string& caption, milliseconds wait = kDefaultWait,
                        DWORD pid = 0);
  // Same, without failing: an empty Window when none shows up in time.
  static Window Find(const std::string& caption, milliseconds wait = milliseconds{0},
                     DWORD pid = 0);
  // The first visible top-level window of the class (case-insensitive; message boxes and the
  // folder dialog are "#32770"), of process Pid when Pid is not 0. Reports a failure and
  // returns an empty Window after Wait.
  static Window WaitForClass(const std::string& className, milliseconds wait = kDefaultWait,
                             DWORD pid = 0);
  // The visible top-level windows of process Pid (of every process when 0), in Z order.
  static std::vector<Window> VisibleWindows(DWORD pid = 0);
  // The window that takes the user's keys; empty when there is none.
  static Window Foreground();
  // True when the window has gone (closed or hidden) within Wait.
  bool WaitGone(milliseconds wait = kDefaultWait) const;

  explicit operator bool() const { return hwnd_ != nullptr; }
  HWND Handle() const { return hwnd_; }
  bool Visible() const;
  std::string Caption() const;
  std::string ClassName() const;
  DWORD ProcessId() const;
  LONG Style() const;
  LONG ExStyle() const;
  RECT ScreenRect() const;  // the whole window on the screen
  SIZE ClientSize() const;
  Font WindowFont() const;  // the font the window gives its controls (WM_GETFONT), if any

  // The child controls, in Z order (which is the tab order for dialogs built in order).
  std::vector<Control> Controls() const;
  // The first child whose text (with "&" removed) is Text; empty Control when none.
  Control ControlByText(const std::string& text) const;
  // The first child of the class (case-insensitive), Index-th when several.
  Control ControlByClass(const std::string& className, int index = 0) const;
  // A font of another process is read inside that process by a probe DLL that the driver
  // hooks into the window's thread for the moment (FontProbe.h). An empty face: the system font.
  Font ControlFont(const Control& control) const;
  // The control of this window that has the keyboard focus; empty Control when none has.
  Control FocusedControl() const;
  // For a message box: its message text (the static control that is not the icon).
  std::string MessageText() const;
  // For a message box or dialog: the captions of its visible push buttons as the user reads
  // them (without "&"), left to right and top to bottom.
  std::vector<std::string> ButtonTexts() const;

  // Presses the button with this caption as a click would (BM_CLICK), without waiting for
  // what the click does (a modal box it opens would otherwise block the test).
  void Click(const std::string& buttonText) const;
  // Replaces the text of the Index-th edit box as typing would (WM_SETTEXT, then EN_CHANGE).
  void SetEditText(const std::string& text, int index = 0) const;
  // Types keys into the focused control of this window.
  void PressEnter() const;
  void PressEscape() const;
  // Presses and releases any key (VK_TAB, VK_SPACE, ...) the same way.
  void PressKey(WORD virtualKey) const;
  void Close() const;  // as the close box does (WM_SYSCOMMAND SC_CLOSE)

 private:
  HWND hwnd_ = nullptr;
};

// Ends every program that shows a top-level window with one of these captions: what a failed
// test can leave waiting on the screen, holding files of its fixture and answering for the
// next test.
void EndProgramsShowing(std::initializer_list<const char*> captions);

// Where screenshots go, with a trailing "\": the folder "artifacts" beside the running
// program's folder (build\win\artifacts for the build's bin), made when it is missing.
std::string ArtifactsFolder();

// Writes a PNG of the whole screen to the artifacts folder as Name + ".png" and returns its
// path. Failures are told on standard error but never reported as failures: a screenshot is
// evidence only.
std::string SaveScreenshot(const std::string& name);

// Waits until Condition() holds or Wait passes; returns the last result.
template <typename Condition>
bool WaitUntil(Condition condition, milliseconds wait = kDefaultWait) {
  auto end = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    ::Sleep(20);
  }
}

}  // namespace driver
