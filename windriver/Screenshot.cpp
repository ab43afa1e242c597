#include "windriver/WindowDriver.h"

#include <cstdio>
#include <fstream>

#include "windriver/Png.h"
#include "winlib/Owner.h"
#include "winlib/ProgramPath.h"

namespace driver {
namespace {

BOOL CALLBACK FindPendingPaint(HWND hwnd, LPARAM pending) {
  if (::IsWindowVisible(hwnd) && ::GetUpdateRect(hwnd, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(pending) = true;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindPendingPaintIn(HWND topLevel, LPARAM pending) {
  if (!::IsWindowVisible(topLevel)) return TRUE;
  if (FindPendingPaint(topLevel, pending)) ::EnumChildWindows(topLevel, FindPendingPaint, pending);
  return !*reinterpret_cast<bool*>(pending);
}

// A screenshot is usually taken just after a window showed, while its WM_PAINT (the last
// message a thread takes) may still wait in its queue; the picture should show it drawn.
void WaitForPaint() {
  WaitUntil(
      [] {
        bool pending = false;
        ::EnumWindows(FindPendingPaintIn, reinterpret_cast<LPARAM>(&pending));
        return !pending;
      },
      milliseconds{2000});
  // Wine hands a window's drawing to the X server when the painting thread next waits.
  ::Sleep(100);
}

// The pixels of the whole (virtual) screen as RGB rows, top row first; empty on failure.
std::vector<std::uint8_t> CaptureScreen(int& width, int& height) {
  int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
  winlib::ScreenDc screen(::GetDC(nullptr));
  winlib::MemoryDc memory(::CreateCompatibleDC(screen.get()));
  winlib::GdiObject bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  if (!screen || !memory || !bitmap) return {};
  HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
  BOOL copied = ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), left, top,
                         SRCCOPY | CAPTUREBLT);
  ::SelectObject(memory.get(), old);
  if (!copied) return {};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top row first, as PNG wants
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};  // DIB rows: 4-byte aligned
  std::vector<std::uint8_t> dib(stride * height);
  if (::GetDIBits(memory.get(), static_cast<HBITMAP>(bitmap.get()), 0, height, dib.data(), &info,
                  DIB_RGB_COLORS) != height)
    return {};

  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * 3 * height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from = dib.data() + y * stride;
    std::uint8_t* to = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x, from += 3, to += 3) {  // DIBs keep blue first
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
  return rgb;
}

}  // namespace

std::string ArtifactsFolder() {
  std::string folder = winlib::ProgramFolder() + "..\\artifacts";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

std::string SaveScreenshot(const std::string& name) {
  std::string path = ArtifactsFolder() + name + ".png";
  WaitForPaint();
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb = CaptureScreen(width, height);
  std::string png = rgb.empty() ? std::string() : EncodePng(width, height, rgb);
  if (png.empty()) {
    std::fprintf(stderr, "warning: screenshot %s could not be taken\n", path.c_str());
    return path;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!out) std::fprintf(stderr, "warning: screenshot %s could not be written\n", path.c_str());
  return path;
}

}  // namespace driver
