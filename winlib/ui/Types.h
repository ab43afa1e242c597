#pragma once
// The small vocabulary the window toolkit shares: the object every event names as its sender,
// the handler type, colours, places and window states.

#include <windows.h>

#include <cstdint>
#include <functional>

namespace winlib::ui {

// Everything that raises events derives from this, so a handler is told who raised it.
class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
// Asked before a window closes; setting CanClose to false keeps it open.
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A colour is an RGB value, or a system colour index with the top bit set (as GetSysColor
// takes it), or clDefault for "whatever the parent window uses".
using TColor = std::uint32_t;
inline constexpr TColor kSystemColor = 0x80000000u;
inline constexpr TColor clDefault = 0x20000000u;
inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clAqua = RGB(0, 255, 255);
inline constexpr TColor clBtnFace = kSystemColor | COLOR_BTNFACE;
inline constexpr TColor clWindow = kSystemColor | COLOR_WINDOW;
inline constexpr TColor clWindowText = kSystemColor | COLOR_WINDOWTEXT;

// The RGB value of a colour; clDefault is not a colour and gives black.
COLORREF ColorToRGB(TColor color);

// A control's place in the client area of its window, in pixels.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

}  // namespace winlib::ui
