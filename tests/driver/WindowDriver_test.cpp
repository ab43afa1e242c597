#include "tests/common/TestEnv.h"
#include "windriver/WindowDriver.h"
#include "winlib/Owner.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using driver::milliseconds;
using driver::Window;

// A message box shown by the test itself on a second thread, as a program would show one.
class BoxOnThread {
 public:
  BoxOnThread(const std::string& text, const std::string& caption, UINT flags)
      : thread_([=, this] {
          threadId_ = ::GetCurrentThreadId();
          result_ = ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
        }) {}
  ~BoxOnThread() {
    // A failed test may leave the box open; any of its button ids ends it.
    while (result_ == 0) {
      ::EnumThreadWindows(threadId_, PostOk, 0);
      ::Sleep(20);
    }
    thread_.join();
  }
  static BOOL CALLBACK PostOk(HWND hwnd, LPARAM) {
    ::PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  int WaitResult() {
    driver::WaitUntil([&] { return result_ != 0; });
    return result_;
  }

 private:
  std::atomic<DWORD> threadId_{0};
  std::atomic<int> result_{0};
  std::thread thread_;
};

TEST(WindowDriverMessageBox, ReadsAndAnswersBoxes) {
  enum Action { kClick, kEnter, kEscape };
  struct Case {
    const char* name;
    UINT flags;
    std::vector<std::string> buttons;
    Action action;
    const char* button;
    int result;
  };
  const Case cases[] = {
      {"click Yes", MB_YESNO | MB_ICONQUESTION, {"Yes", "No"}, kClick, "Yes", IDYES},
      {"click No", MB_YESNO | MB_ICONQUESTION, {"Yes", "No"}, kClick, "No", IDNO},
      {"Enter takes the default second button", MB_YESNO | MB_DEFBUTTON2, {"Yes", "No"}, kEnter,
       "", IDNO},
      {"Enter takes OK", MB_OKCANCEL | MB_ICONWARNING, {"OK", "Cancel"}, kEnter, "", IDOK},
      {"Escape cancels", MB_OKCANCEL, {"OK", "Cancel"}, kEscape, "", IDCANCEL},
      {"three buttons", MB_ABORTRETRYIGNORE | MB_ICONERROR, {"Abort", "Retry", "Ignore"}, kClick,
       "Retry", IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string caption = testenv::UniqueName("Driver box ");
    BoxOnThread box("Install the files\nto this folder?", caption, c.flags);
    Window window = Window::WaitFor(caption, driver::kDefaultWait, ::GetCurrentProcessId());
    ASSERT_TRUE(window);
    EXPECT_EQ(window.MessageText(), "Install the files\nto this folder?");
    EXPECT_EQ(window.ButtonTexts(), c.buttons);
    if (c.action == kClick) window.Click(c.button);
    if (c.action == kEnter) window.PressEnter();
    if (c.action == kEscape) window.PressEscape();
    EXPECT_EQ(box.WaitResult(), c.result);
    EXPECT_TRUE(window.WaitGone());
  }
}

TEST(WindowDriverMessageBox, FindsBoxesByCaptionOrClass) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_FALSE(Window::WaitFor(testenv::UniqueName("No such window "), milliseconds{100})),
      "no window");
  std::string caption = testenv::UniqueName("Driver box ");
  BoxOnThread box("Text", caption, MB_OK);
  ASSERT_TRUE(Window::WaitFor(caption));
  // The right caption in another process is not a match.
  EXPECT_FALSE(Window::Find(caption, milliseconds{200}, ::GetCurrentProcessId() + 4));
  EXPECT_NONFATAL_FAILURE(Window::WaitFor(caption).Click("Cancel"), "no button");
  Window byClass = Window::WaitForClass("#32770", driver::kDefaultWait, ::GetCurrentProcessId());
  EXPECT_EQ(byClass.Caption(), caption);
  EXPECT_EQ(byClass.ProcessId(), ::GetCurrentProcessId());
  EXPECT_NONFATAL_FAILURE(Window::WaitForClass("NoSuchClass", milliseconds{100}), "no window");
  Window::WaitFor(caption).Click("OK");
  EXPECT_EQ(box.WaitResult(), IDOK);
}

// A form made by the test with an edit box, a default and a cancel button and a bold Arial
// label, run by a dialog-style message loop on a second thread.
class FormOnThread {
 public:
  static constexpr int kEditId = 100;
  static constexpr RECT kEditRect{10, 40, 230, 61};

  explicit FormOnThread(const std::string& caption) : caption_(caption) {
    thread_ = std::thread([this] { Run(); });
    driver::WaitUntil([&] { return hwnd_ != nullptr; });
  }
  ~FormOnThread() {
    if (hwnd_) ::PostMessageA(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  bool WaitEvents(size_t count) {
    return driver::WaitUntil([&] { return Events().size() >= count; });
  }

 private:
  void Record(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<FormOnThread*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
      case DM_GETDEFID:
        return MAKELONG(IDOK, DC_HASDEFID);
      case WM_COMMAND:
        if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
          char text[256] = {};
          ::GetWindowTextA(reinterpret_cast<HWND>(lParam), text, sizeof text);
          form->Record(std::string("changed to ") + text);
        } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
          form->Record(LOWORD(wParam) == IDOK ? "OK" : "Cancel");
        }
        return 0;
      case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }

  void Run() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "DriverTestForm";
    ::RegisterClassA(&windowClass);
    HWND form = ::CreateWindowExA(0, windowClass.lpszClassName, caption_.c_str(),
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 200, 150, 260, 160,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    ::SetWindowLongPtrA(form, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    winlib::GdiObject font(::CreateFontA(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                         DEFAULT_PITCH, "Arial"));
    auto child = [&](const char* className, const char* text, DWORD style, RECT r, int id) {
      return ::CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, form,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                               nullptr);
    };
    HWND label = child("Static", "&Folder:", 0, {10, 10, 230, 30}, -1);
    ::SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    HWND edit = child("Edit", "C:\\Old", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kEditRect,
                      kEditId);
    child("Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, {10, 80, 80, 105}, IDOK);
    child("Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, {90, 80, 160, 105}, IDCANCEL);
    HWND later = child("Button", "Later", WS_TABSTOP | BS_PUSHBUTTON, {170, 80, 240, 105}, 101);
    ::EnableWindow(later, FALSE);
    ::ShowWindow(form, SW_SHOW);
    ::SetFocus(edit);
    hwnd_ = form;

    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (::IsDialogMessageA(form, &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageA(&message);
    }
    ::UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
  }

  std::string caption_;
  std::atomic<HWND> hwnd_{nullptr};
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::thread thread_;
};

TEST(WindowDriverForm, ReadsControlsAndFonts) {
  std::string caption = testenv::UniqueName("Driver form ");
  FormOnThread form(caption);
  Window window = Window::WaitFor(caption);
  ASSERT_TRUE(window);
  EXPECT_EQ(window.Caption(), caption);
  EXPECT_EQ(window.ClientSize().cx, 260 - 2 * ::GetSystemMetrics(SM_CXFIXEDFRAME));

  std::vector<driver::Control> controls = window.Controls();
  ASSERT_EQ(controls.size(), 5u);
  EXPECT_EQ(controls[0].className, "Static");
  EXPECT_EQ(controls[1].className, "Edit");
  EXPECT_EQ(controls[1].text, "C:\\Old");
  EXPECT_EQ(controls[1].id, FormOnThread::kEditId);
  EXPECT_EQ(controls[1].rect.left, FormOnThread::kEditRect.left);
  EXPECT_EQ(controls[1].rect.top, FormOnThread::kEditRect.top);
  EXPECT_EQ(controls[1].rect.right, FormOnThread::kEditRect.right);
  EXPECT_EQ(controls[1].rect.bottom, FormOnThread::kEditRect.bottom);
  EXPECT_EQ(controls[2].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_TRUE(controls[3].visible && controls[3].enabled);
  EXPECT_FALSE(controls[4].enabled);
  EXPECT_EQ(window.ButtonTexts(), (std::vector<std::string>{"OK", "Cancel", "Later"}));

  driver::Control label = window.ControlByText("Folder:");
  ASSERT_TRUE(label.hwnd);
  EXPECT_EQ(label.text, "&Folder:");
  driver::Font font = window.ControlFont(label);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(font.height, 11);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(font.charset, ANSI_CHARSET);
  // The edit box was given no font: it reports the system font as "none".
  EXPECT_EQ(window.ControlFont(window.ControlByClass("edit")).face, "");
  EXPECT_FALSE(window.ControlByClass("Edit", 1).hwnd);

  driver::SaveScreenshot("WindowDriverForm");
}

TEST(WindowDriverForm, TypesAndPressesKeys) {
  std::string caption = testenv::UniqueName("Driver form ");
  FormOnThread form(caption);
  Window window = Window::WaitFor(caption);
  ASSERT_TRUE(window);

  window.SetEditText("D:\\Apps\\New");
  ASSERT_TRUE(form.WaitEvents(1));
  EXPECT_EQ(window.ControlByClass("Edit").text, "D:\\Apps\\New");

  // The form's thread gives the edit box the focus when it handles its activation, a moment
  // after the window shows.
  EXPECT_TRUE(driver::WaitUntil([&] { return window.FocusedControl().id == FormOnThread::kEditId; }))
      << "the focus is in " << window.FocusedControl().id;
  window.PressEnter();  // the focus is in the edit box: the default button answers
  ASSERT_TRUE(form.WaitEvents(2));
  EXPECT_EQ(Window::Foreground().Handle(), window.Handle());
  window.PressEscape();
  ASSERT_TRUE(form.WaitEvents(3));
  // Tab walks the tab order as the dialog manager keeps it: edit box, OK, Cancel.
  window.PressKey(VK_TAB);
  EXPECT_TRUE(driver::WaitUntil([&] { return window.FocusedControl().id == IDOK; }));
  window.PressKey(VK_TAB);
  EXPECT_TRUE(driver::WaitUntil([&] { return window.FocusedControl().id == IDCANCEL; }));
  window.Click("Cancel");
  ASSERT_TRUE(form.WaitEvents(4));
  EXPECT_NONFATAL_FAILURE(window.Click("Later"), "disabled");
  ::Sleep(200);  // room for an event that must not come
  EXPECT_EQ(form.Events(), (std::vector<std::string>{"changed to D:\\Apps\\New", "OK", "Cancel",
                                                     "Cancel"}));
}

TEST(WindowDriverProcess, PassesExitCodeAndFolder) {
  // A folder with a blank in its name: the program's path must reach CreateProcessA quoted.
  testenv::TempDir folder("driver process");
  std::string helper = folder / "driver_helper.exe";
  ASSERT_TRUE(::CopyFileA((testenv::BinDir() + "driver_helper.exe").c_str(), helper.c_str(), FALSE));

  for (DWORD code : {0u, 1u, 42u, 0xC0000005u}) {
    SCOPED_TRACE(code);
    auto process = driver::Process::Start(helper, "exit " + std::to_string(static_cast<int>(code)));
    EXPECT_NE(process.Id(), 0u);
    EXPECT_EQ(process.WaitExit(), code);
    EXPECT_FALSE(process.Running());
  }

  testenv::TempDir work("driver cwd");
  std::string note = folder / "cwd.txt";
  auto process = driver::Process::Start(helper, "cwd \"" + note + "\"", work.Path());
  EXPECT_EQ(process.WaitExit(), 0u);
  EXPECT_EQ(testenv::ReadFile(note), work.Path());
}

// The helper program's window, started as the programs under test will be.
class WindowDriverHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    process_.emplace(driver::Process::Start(testenv::BinDir() + "driver_helper.exe",
                                      "window \"" + caption_ + "\" \"" + okFile_ + "\""));
    window_ = Window::WaitFor(caption_, driver::kDefaultWait, process_->Id());
    ASSERT_TRUE(window_);
  }

  std::string caption_ = testenv::UniqueName("Driver helper ");
  testenv::TempDir folder_{"driver helper"};
  std::string okFile_ = folder_ / "ok.txt";
  std::optional<driver::Process> process_;
  Window window_;
};

TEST_F(WindowDriverHelper, ReadsWindowOfAnotherProcess) {
  EXPECT_FALSE(Window::Find(caption_, milliseconds{0}, ::GetCurrentProcessId()));
  std::vector<Window> windows = Window::VisibleWindows(process_->Id());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].Handle(), window_.Handle());
  EXPECT_EQ(window_.ClassName(), "DriverHelperWindow");

  driver::Control label = window_.ControlByText("Helper label");
  EXPECT_EQ(label.id, 100);
  driver::Font font = window_.ControlFont(label);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(font.height, 14);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(window_.WindowFont().face, "");  // the window itself was given no font

  EXPECT_TRUE(process_->Running());
  window_.Close();
  EXPECT_TRUE(window_.WaitGone());
  EXPECT_EQ(process_->WaitExit(), 3u);
  EXPECT_FALSE(testenv::FileExists(okFile_));
}

TEST_F(WindowDriverHelper, TypesIntoAnotherProcess) {
  window_.SetEditText("C:\\Program Files\\Typed");
  EXPECT_EQ(window_.ControlByClass("Edit").text, "C:\\Program Files\\Typed");
  window_.PressEnter();
  EXPECT_EQ(process_->WaitExit(), 4u);
  EXPECT_EQ(testenv::ReadFile(okFile_), "C:\\Program Files\\Typed");
}

TEST_F(WindowDriverHelper, ClicksInAnotherProcess) {
  window_.SetEditText("clicked");
  window_.Click("OK");
  EXPECT_EQ(process_->WaitExit(), 4u);
  EXPECT_EQ(testenv::ReadFile(okFile_), "clicked");
}

TEST_F(WindowDriverHelper, KillEndsAProgramThatStillRuns) {
  EXPECT_NONFATAL_FAILURE(process_->WaitExit(milliseconds{100}), "still runs");
  process_->Kill();
  EXPECT_FALSE(process_->Running());
}

// Reads a PNG's chunks back, checking each CRC, and inflates its image data.
struct PngImage {
  unsigned width = 0, height = 0;
  std::string pixels;  // filtered rows as stored
};

unsigned BigEndian32(const std::string& data, size_t at) {
  return (static_cast<unsigned char>(data[at]) << 24) |
         (static_cast<unsigned char>(data[at + 1]) << 16) |
         (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]);
}

PngImage ReadPng(const std::string& file) {
  PngImage image;
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    unsigned length = BigEndian32(file, at);
    std::string typed = file.substr(at + 4, 4 + length);
    EXPECT_EQ(BigEndian32(file, at + 8 + length),
              crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()))
        << typed.substr(0, 4);
    if (typed.starts_with("IHDR")) {
      image.width = BigEndian32(typed, 4);
      image.height = BigEndian32(typed, 8);
      EXPECT_EQ(typed.substr(12, 5), std::string("\x08\x02\0\0\0", 5));
    }
    if (typed.starts_with("IDAT")) packed += typed.substr(4);
    at += 12 + length;
  }
  uLongf size = (image.width * 3 + 1) * image.height;
  image.pixels.resize(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(image.pixels.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  EXPECT_EQ(size, image.pixels.size());
  return image;
}

TEST(WindowDriverScreenshot, WritesAPngOfTheScreen) {
  std::string caption = testenv::UniqueName("Driver form ");
  FormOnThread form(caption);
  Window window = Window::WaitFor(caption);
  ASSERT_TRUE(window);

  std::string path = driver::SaveScreenshot("WindowDriverScreenshot");
  EXPECT_EQ(path, driver::ArtifactsFolder() + "WindowDriverScreenshot.png");
  PngImage image = ReadPng(testenv::ReadFile(path));
  EXPECT_EQ(image.width, static_cast<unsigned>(::GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(image.height, static_cast<unsigned>(::GetSystemMetrics(SM_CYSCREEN)));

  // The form's empty lower client area shows in the button face colour.
  RECT rect = window.ScreenRect();
  unsigned x = rect.left + 20, y = rect.bottom - 20;
  ASSERT_LT(y, image.height);
  const char* pixel = image.pixels.data() + y * (image.width * 3 + 1) + 1 + x * 3;
  COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(static_cast<unsigned char>(pixel[0]), GetRValue(face));
  EXPECT_EQ(static_cast<unsigned char>(pixel[1]), GetGValue(face));
  EXPECT_EQ(static_cast<unsigned char>(pixel[2]), GetBValue(face));

  // The Cancel button has been painted: its caption puts dark pixels on the button face.
  driver::Control cancel = window.ControlByText("Cancel");
  ASSERT_TRUE(cancel.hwnd);
  RECT button{};
  ::GetWindowRect(cancel.hwnd, &button);
  int dark = 0;
  for (LONG by = button.top + 3; by < button.bottom - 3; ++by)
    for (LONG bx = button.left + 3; bx < button.right - 3; ++bx) {
      const char* p = image.pixels.data() + by * (image.width * 3 + 1) + 1 + bx * 3;
      if (static_cast<unsigned char>(p[0]) + static_cast<unsigned char>(p[1]) +
              static_cast<unsigned char>(p[2]) < 200)
        ++dark;
    }
  EXPECT_GT(dark, 20);
}

}  // namespace
