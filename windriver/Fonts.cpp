#include "windriver/WindowDriver.h"

#include <cstdlib>

#include "windriver/Failure.h"
#include "windriver/FontProbe.h"
#include "winlib/Owner.h"
#include "winlib/ProgramPath.h"

namespace driver {
namespace {

struct HookTraits {
  using Type = HHOOK;
  static Type Invalid() { return nullptr; }
  static void Close(Type hook) { ::UnhookWindowsHookEx(hook); }
};
struct ViewTraits {
  using Type = void*;
  static Type Invalid() { return nullptr; }
  static void Close(Type view) { ::UnmapViewOfFile(view); }
};

Font FromLogFont(const LOGFONTA& logFont) {
  Font font;
  font.face = logFont.lfFaceName;
  font.height = std::abs(logFont.lfHeight);
  font.bold = logFont.lfWeight >= FW_BOLD;
  font.charset = logFont.lfCharSet;
  return font;
}

Font OwnFont(HWND hwnd) {
  DWORD_PTR handle = 0;
  if (!::SendMessageTimeoutA(hwnd, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &handle)) {
    Failure() << "WM_GETFONT got no answer";
    return {};
  }
  if (!handle) return {};
  LOGFONTA logFont{};
  if (!::GetObjectA(reinterpret_cast<HFONT>(handle), sizeof logFont, &logFont)) {
    DWORD error = ::GetLastError();
    Failure() << "GetObjectA(font) failed: error " << error;
    return {};
  }
  return FromLogFont(logFont);
}

// Another process's font handle must not reach GetObjectA here: it would name whatever font
// of this process has the same number. The probe reads it inside the owning process.
Font ForeignFont(HWND hwnd, DWORD thread) {
  // The probe DLL is built beside the programs that link the driver.
  static const std::string path = winlib::ProgramFolder() + kFontProbeDll;
  static HMODULE probe = ::LoadLibraryA(path.c_str());
  // GetProcAddress gives a FARPROC whatever the function's type; going through the generic
  // function pointer type says the cast is meant.
  auto hook = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                          ::GetProcAddress(probe, kFontProbeHook)))
                    : nullptr;
  if (!hook) {
    Failure() << "cannot load " << path;
    return {};
  }
  winlib::Handle mapping(::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(FontProbeReply),
                                              FontProbeMappingName(::GetCurrentProcessId()).c_str()));
  winlib::Owner<ViewTraits> view(
      mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(FontProbeReply))
              : nullptr);
  if (!view) {
    DWORD error = ::GetLastError();
    Failure() << "cannot make the font probe's shared memory: error " << error;
    return {};
  }
  auto* reply = static_cast<FontProbeReply*>(view.get());
  *reply = {};
  winlib::Owner<HookTraits> installed(::SetWindowsHookExA(WH_CALLWNDPROC, hook, probe, thread));
  if (!installed) {
    DWORD error = ::GetLastError();
    Failure() << "SetWindowsHookExA(WH_CALLWNDPROC) failed: error " << error;
    return {};
  }
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutA(hwnd, ::RegisterWindowMessageA(kFontProbeMessage),
                        ::GetCurrentProcessId(), 0, SMTO_ABORTIFHUNG, 5000, &ignored);
  if (!::InterlockedCompareExchange(&reply->answered, 0, 0)) {
    Failure() << "the font probe did not answer";
    return {};
  }
  return reply->hasFont ? FromLogFont(reply->font) : Font{};
}

// An empty Font (no face) when the window uses the system font.
Font FontOf(HWND hwnd) {
  DWORD pid = 0;
  DWORD thread = ::GetWindowThreadProcessId(hwnd, &pid);
  if (!thread) {
    Failure() << "no window to read a font from";
    return {};
  }
  return pid == ::GetCurrentProcessId() ? OwnFont(hwnd) : ForeignFont(hwnd, thread);
}

}  // namespace

Font Window::WindowFont() const { return FontOf(hwnd_); }
Font Window::ControlFont(const Control& control) const { return FontOf(control.hwnd); }

}  // namespace driver
