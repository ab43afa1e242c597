// The font probe: a hook procedure that Windows loads into the process whose window the
// driver asks about (see FontProbe.h). It must never throw or block.
#include "windriver/FontProbe.h"

namespace {

void Answer(HWND hwnd, DWORD driverPid) {
  HANDLE mapping = ::OpenFileMappingA(FILE_MAP_WRITE, FALSE,
                                      driver::FontProbeMappingName(driverPid).c_str());
  if (!mapping) return;
  if (auto* reply = static_cast<driver::FontProbeReply*>(
          ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(driver::FontProbeReply)))) {
    auto font = reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
    reply->hasFont = font && ::GetObjectA(font, sizeof reply->font, &reply->font) != 0;
    ::InterlockedExchange(&reply->answered, 1);
    ::UnmapViewOfFile(reply);
  }
  ::CloseHandle(mapping);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK FontProbeHook(int code, WPARAM wParam,
                                                                LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    static const UINT probeMessage = ::RegisterWindowMessageA(driver::kFontProbeMessage);
    if (sent->message == probeMessage) Answer(sent->hwnd, static_cast<DWORD>(sent->wParam));
  }
  return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
