#include "uninstall/RemovalProgress.h"

#include <commctrl.h>

#include <vector>

namespace {

constexpr int kPathId = 100;
constexpr int kBarId = 101;
// Often enough for the bar to move smoothly and Cancel to answer at once; rarely enough that
// looking for messages (a wineserver round trip under Wine) costs nothing beside the removal.
constexpr DWORD kRefresh = 40;

RemovalProgress::Hold* hold = nullptr;

// A dialog template in memory: the layout of the shell's deletion progress in dialog units,
// in the shell's dialog font.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const wchar_t* caption, int items) {
    Dwords(style, 0);
    words_.push_back(static_cast<WORD>(items));
    Words({0, 0, static_cast<WORD>(width), static_cast<WORD>(height)});
    Words({0, 0});  // no menu, the dialog class
    Text(caption);
    words_.push_back(8);  // points
    Text(L"MS Shell Dlg");
  }

  // One control: its class atom (0x0080 button, 0x0082 static) or class name.
  void Item(DWORD style, short x, short y, short width, short height, int id, WORD atom,
            const wchar_t* className, const wchar_t* text) {
    if (words_.size() % 2) words_.push_back(0);  // each item starts on a DWORD
    Dwords(style | WS_CHILD | WS_VISIBLE, 0);
    Words({static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(width),
           static_cast<WORD>(height), static_cast<WORD>(id)});
    if (className) {
      Text(className);
    } else {
      Words({0xFFFF, atom});
    }
    Text(text);
    words_.push_back(0);  // no creation data
  }

  const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dwords(DWORD a, DWORD b) {
    Words({LOWORD(a), HIWORD(a), LOWORD(b), HIWORD(b)});
  }
  void Words(std::initializer_list<WORD> words) { words_.insert(words_.end(), words); }
  void Text(const wchar_t* text) {
    for (; *text; ++text) words_.push_back(static_cast<WORD>(*text));
    words_.push_back(0);
  }

  std::vector<WORD> words_;
};

}  // namespace

RemovalProgress::RemovalProgress(DWORD delay)
    : start_(::GetTickCount()), delay_(delay), nextTick_(start_) {}

RemovalProgress::~RemovalProgress() {
  if (window_) ::DestroyWindow(window_);
}

void RemovalProgress::SetHold(Hold* h) { hold = h; }

void RemovalProgress::Removing(const std::wstring& path, std::size_t) {
  path_ = path;
  pathShown_ = false;
  Tick();
  if (hold && hold->HoldsAt(path)) {
    while (!hold->Released()) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kRefresh, QS_ALLINPUT);
      Tick();
    }
  }
}

bool RemovalProgress::Cancelled() {
  Tick();
  return cancelled_;
}

void RemovalProgress::Tick() {
  DWORD now = ::GetTickCount();
  if (static_cast<LONG>(now - nextTick_) < 0) return;
  nextTick_ = now + kRefresh;
  if (!window_) {
    if (now - start_ < delay_) return;
    Show();
    if (!window_) {
      delay_ = MAXDWORD;  // a window that could not be made is not tried again
      return;
    }
  }
  if (!pathShown_) {
    ::SetDlgItemTextW(window_, kPathId, path_.c_str());
    pathShown_ = true;
  }
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (!::IsDialogMessageW(window_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

void RemovalProgress::Show() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  DialogTemplate dialog(DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION |
                            WS_SYSMENU,
                        260, 62, L"Deleting...", 3);
  // A path is ellipsized in its middle, as the shell shows a long one, and its "&" is a
  // character, not a mnemonic.
  dialog.Item(SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 7, 8, 246, 8, kPathId, 0x0082, nullptr,
              L"");
  dialog.Item(PBS_MARQUEE, 7, 22, 246, 10, kBarId, 0, PROGRESS_CLASSW, L"");
  dialog.Item(BS_PUSHBUTTON | WS_TABSTOP, 203, 41, 50, 14, IDCANCEL, 0x0080, nullptr,
              L"Cancel");
  window_ = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog.get(), nullptr,
                                         &DialogProc, reinterpret_cast<LPARAM>(this));
  if (window_) ::ShowWindow(window_, SW_SHOW);
}

INT_PTR CALLBACK RemovalProgress::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SendDlgItemMessageW(dialog, kBarId, PBM_SETMARQUEE, TRUE, 30);
      return TRUE;
    case WM_COMMAND:
      // Cancel, Esc and the close box all arrive as IDCANCEL.
      if (LOWORD(wParam) == IDCANCEL) {
        auto* self = reinterpret_cast<RemovalProgress*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (self) self->cancelled_ = true;
        ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
