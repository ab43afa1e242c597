#pragma once
// What the driver and its font probe DLL agree on. A font handle means something only in the
// process that made it, so for a window of another process the driver hooks that window's
// thread with the probe, sends it kFontProbeMessage (wParam: the driver's process id), and
// the probe, running inside that process, answers through a shared memory block.

#include <windows.h>

#include <string>

namespace driver {

inline constexpr char kFontProbeMessage[] = "WindowDriver.FontProbe";
inline constexpr char kFontProbeHook[] = "FontProbeHook";
inline constexpr char kFontProbeDll[] = "window_driver_probe.dll";

struct FontProbeReply {
  LONG answered;  // set last by the probe
  LONG hasFont;   // 0: the window uses the system font
  LOGFONTA font;
};

inline std::string FontProbeMappingName(DWORD driverPid) {
  return "Local\\WindowDriver.FontProbe." + std::to_string(driverPid);
}

}  // namespace driver
