#include "winlib/ui/Glyphs.h"

#include <vector>

#include "winlib/Owner.h"

namespace winlib::ui {
namespace {

struct IconTraits {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Close(Type icon) { ::DestroyIcon(icon); }
};
using Icon = Owner<IconTraits>;

constexpr int kSize = 16;

struct Stroke {
  std::vector<POINT> points;
};

// Draws the strokes with a round pen of Width in Color on a DC holding a kSize bitmap.
void DrawStrokes(HDC dc, const std::vector<Stroke>& strokes, int width, COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color, 0};
  GdiObject pen(::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width,
                               &brush, 0, nullptr));
  HGDIOBJ old = ::SelectObject(dc, pen.get());
  for (const Stroke& s : strokes) ::Polyline(dc, s.points.data(), static_cast<int>(s.points.size()));
  ::SelectObject(dc, old);
}

// An icon whose opaque part is exactly the strokes: the mask is white (transparent) where
// nothing is drawn, and the colour image black there, as icons require.
HICON MakeIcon(const std::vector<Stroke>& strokes, COLORREF edge, COLORREF fill) {
  ScreenDc screen(::GetDC(nullptr));
  MemoryDc memory(::CreateCompatibleDC(screen.get()));
  HDC dc = memory.get();
  GdiObject color(::CreateCompatibleBitmap(screen.get(), kSize, kSize));
  GdiObject mask(::CreateBitmap(kSize, kSize, 1, 1, nullptr));
  RECT all{0, 0, kSize, kSize};

  HGDIOBJ old = ::SelectObject(dc, mask.get());
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  DrawStrokes(dc, strokes, 4, RGB(0, 0, 0));

  ::SelectObject(dc, color.get());
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  DrawStrokes(dc, strokes, 4, edge);
  DrawStrokes(dc, strokes, 2, fill);
  ::SelectObject(dc, old);

  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(color.get())};
  return ::CreateIconIndirect(&info);
}

}  // namespace

HICON CheckGlyph() {
  static Icon icon(MakeIcon({{{{3, 8}, {6, 12}, {13, 3}}}}, RGB(0, 96, 0), RGB(0, 176, 0)));
  return icon.get();
}

HICON CrossGlyph() {
  static Icon icon(MakeIcon({{{{4, 4}, {12, 12}}}, {{{12, 4}, {4, 12}}}}, RGB(128, 0, 0),
                            RGB(224, 0, 0)));
  return icon.get();
}

}  // namespace winlib::ui
