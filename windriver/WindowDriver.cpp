#include "windriver/WindowDriver.h"

#include <algorithm>
#include <cctype>

#include "windriver/Failure.h"

namespace driver {
namespace {

// Texts of controls are read with WM_GETTEXT rather than GetWindowTextA: for a window of
// another process GetWindowTextA returns the caption stored at creation, which for an edit
// box is not what it holds now. The timeout keeps a hung program from hanging the test.
constexpr UINT kSendTimeout = 5000;

std::string TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeout,
                             &length))
    return {};
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!::SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, kSendTimeout, &copied))
    return {};
  text.resize(std::min<size_t>(copied, length));
  return text;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  int length = ::GetClassNameA(hwnd, name, sizeof name);
  return std::string(name, length > 0 ? length : 0);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// What the user reads: "&&" shows one "&", a single "&" only underlines the next letter.
std::string WithoutMnemonic(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') shown += '&';
      if (i + 1 < text.size()) ++i;
      else break;
    }
    shown += text[i];
  }
  return shown;
}

Control Describe(HWND hwnd) {
  Control control;
  control.hwnd = hwnd;
  control.className = ClassOf(hwnd);
  control.text = TextOf(hwnd);
  control.id = ::GetDlgCtrlID(hwnd);
  ::GetWindowRect(hwnd, &control.rect);
  ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&control.rect), 2);
  control.visible = ::IsWindowVisible(hwnd) != FALSE;
  control.enabled = ::IsWindowEnabled(hwnd) != FALSE;
  control.style = ::GetWindowLongA(hwnd, GWL_STYLE);
  return control;
}

bool IsPushButton(const Control& control) {
  if (!SameText(control.className, "Button")) return false;
  LONG type = control.style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// What a top-level window must be to match: each condition that is set.
struct Search {
  const std::string* caption = nullptr;
  const std::string* className = nullptr;
  DWORD pid = 0;
  std::vector<HWND> found;
  bool all = false;  // collect every match instead of stopping at the first
};

BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  if (!::IsWindowVisible(hwnd)) return TRUE;
  if (search->pid) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid) return TRUE;
  }
  if (search->className && !SameText(ClassOf(hwnd), *search->className)) return TRUE;
  if (search->caption) {
    // A top-level window answers GetWindowTextA from its stored caption without a message,
    // so a busy program cannot stall the search.
    char caption[512] = {};
    int length = ::GetWindowTextA(hwnd, caption, sizeof caption);
    if (*search->caption != std::string(caption, length > 0 ? length : 0)) return TRUE;
  }
  search->found.push_back(hwnd);
  return search->all;
}

HWND FindTopLevel(Search& search, milliseconds wait) {
  WaitUntil(
      [&] {
        search.found.clear();
        ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        return !search.found.empty();
      },
      wait);
  return search.found.empty() ? nullptr : search.found.front();
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<Control>*>(param)->push_back(Describe(hwnd));
  return TRUE;
}

BOOL CALLBACK ListTopLevel(HWND hwnd, LPARAM param) {
  if (!::IsWindowVisible(hwnd)) return TRUE;
  char caption[512] = {};
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  *reinterpret_cast<std::string*>(param) += " \"" + std::string(caption) + "\"";
  return TRUE;
}

// For failure messages: what was on the screen instead.
std::string VisibleTopLevelCaptions() {
  std::string list;
  ::EnumWindows(ListTopLevel, reinterpret_cast<LPARAM>(&list));
  return list;
}

}  // namespace

Window Window::Find(const std::string& caption, milliseconds wait, DWORD pid) {
  Search search;
  search.caption = &caption;
  search.pid = pid;
  return Window(FindTopLevel(search, wait));
}

Window Window::WaitFor(const std::string& caption, milliseconds wait, DWORD pid) {
  Window window = Find(caption, wait, pid);
  if (!window)
    Failure() << "no window \"" << caption << "\" within " << wait.count()
              << " ms; visible windows:" << VisibleTopLevelCaptions();
  return window;
}

Window Window::WaitForClass(const std::string& className, milliseconds wait, DWORD pid) {
  Search search;
  search.className = &className;
  search.pid = pid;
  Window window(FindTopLevel(search, wait));
  if (!window)
    Failure() << "no window of class \"" << className << "\" within " << wait.count()
              << " ms; visible windows:" << VisibleTopLevelCaptions();
  return window;
}

std::vector<Window> Window::VisibleWindows(DWORD pid) {
  Search search;
  search.pid = pid;
  search.all = true;
  ::EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return {search.found.begin(), search.found.end()};
}

Window Window::Foreground() { return Window(::GetForegroundWindow()); }

bool Window::WaitGone(milliseconds wait) const {
  return WaitUntil([&] { return !::IsWindow(hwnd_) || !::IsWindowVisible(hwnd_); }, wait);
}

bool Window::Visible() const { return ::IsWindowVisible(hwnd_) != FALSE; }

std::string Window::Caption() const { return TextOf(hwnd_); }

std::string Window::ClassName() const { return ClassOf(hwnd_); }

DWORD Window::ProcessId() const {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd_, &pid);
  return pid;
}

LONG Window::Style() const { return ::GetWindowLongA(hwnd_, GWL_STYLE); }

LONG Window::ExStyle() const { return ::GetWindowLongA(hwnd_, GWL_EXSTYLE); }

RECT Window::ScreenRect() const {
  RECT rect{};
  ::GetWindowRect(hwnd_, &rect);
  return rect;
}

SIZE Window::ClientSize() const {
  RECT rect{};
  ::GetClientRect(hwnd_, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

std::vector<Control> Window::Controls() const {
  std::vector<Control> controls;
  if (hwnd_) ::EnumChildWindows(hwnd_, CollectChild, reinterpret_cast<LPARAM>(&controls));
  return controls;
}

Control Window::ControlByText(const std::string& text) const {
  for (const Control& control : Controls())
    if (WithoutMnemonic(control.text) == text) return control;
  return {};
}

Control Window::ControlByClass(const std::string& className, int index) const {
  for (const Control& control : Controls())
    if (SameText(control.className, className) && index-- == 0) return control;
  return {};
}

Control Window::FocusedControl() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hwnd_, nullptr), &info) || !info.hwndFocus ||
      !::IsChild(hwnd_, info.hwndFocus))
    return {};
  return Describe(info.hwndFocus);
}

std::string Window::MessageText() const {
  for (const Control& control : Controls()) {
    if (!SameText(control.className, "Static")) continue;
    LONG type = control.style & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE) continue;
    return control.text;
  }
  Failure() << "window \"" << Caption() << "\" has no text control";
  return {};
}

std::vector<std::string> Window::ButtonTexts() const {
  // Wine's message box keeps the buttons it does not need as hidden windows; the user sees
  // the visible ones, left to right.
  std::vector<Control> buttons;
  for (const Control& control : Controls())
    if (control.visible && IsPushButton(control)) buttons.push_back(control);
  std::stable_sort(buttons.begin(), buttons.end(), [](const Control& a, const Control& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
  });
  std::vector<std::string> texts;
  for (const Control& button : buttons) texts.push_back(WithoutMnemonic(button.text));
  return texts;
}

void Window::Click(const std::string& buttonText) const {
  Control button;
  for (const Control& control : Controls())
    if (IsPushButton(control) && WithoutMnemonic(control.text) == buttonText) button = control;
  if (!button.hwnd) {
    Failure() << "window \"" << Caption() << "\" has no button \"" << buttonText << "\"";
    return;
  }
  if (!button.visible || !button.enabled) {
    Failure() << "button \"" << buttonText << "\" cannot be clicked: "
              << (button.visible ? "disabled" : "hidden");
    return;
  }
  // Posted, not sent: the click's handler may open a modal box and return only when that
  // box closes, and the test must be free to drive that box meanwhile.
  ::PostMessageA(button.hwnd, BM_CLICK, 0, 0);
}

void Window::SetEditText(const std::string& text, int index) const {
  Control edit = ControlByClass("Edit", index);
  if (!edit.hwnd) {
    Failure() << "window \"" << Caption() << "\" has no edit box " << index;
    return;
  }
  // The edit control itself tells its parent EN_CHANGE for WM_SETTEXT, as typing does.
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutA(edit.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, kSendTimeout, &result)) {
    DWORD error = ::GetLastError();
    Failure() << "WM_SETTEXT to edit box " << index << " of \"" << Caption() << "\" failed: error "
              << error;
  }
}

void Window::Close() const { ::PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0); }

void EndProgramsShowing(std::initializer_list<const char*> captions) {
  for (const char* caption : captions) {
    while (Window box = Window::Find(caption)) {
      Process owner = Process::Behind(box);
      if (!owner.Running()) break;
      owner.Kill();
    }
  }
}

}  // namespace driver
