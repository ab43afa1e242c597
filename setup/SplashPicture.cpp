#include "setup/SplashPicture.h"

#include <windows.h>

#include "winlib/Owner.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 1958;

using winlib::GdiObject;

// Selects a solid brush and a pen (or none when Edge is -1) for the shapes drawn while it lives.
class Paint {
 public:
  Paint(HDC dc, COLORREF fill, COLORREF edge = static_cast<COLORREF>(-1), int width = 8)
      : dc_(dc),
        brush_(::CreateSolidBrush(fill)),
        pen_(edge == static_cast<COLORREF>(-1) ? nullptr : ::CreatePen(PS_SOLID, width, edge)) {
    oldBrush_ = ::SelectObject(dc, brush_.get());
    oldPen_ = ::SelectObject(dc, pen_ ? pen_.get() : ::GetStockObject(NULL_PEN));
  }
  ~Paint() {
    ::SelectObject(dc_, oldBrush_);
    ::SelectObject(dc_, oldPen_);
  }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;

 private:
  HDC dc_;
  GdiObject brush_;
  GdiObject pen_;
  HGDIOBJ oldBrush_;
  HGDIOBJ oldPen_;
};

COLORREF Blend(COLORREF a, COLORREF b, int step, int steps) {
  auto mix = [&](int x, int y) { return x + (y - x) * step / steps; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
             mix(GetBValue(a), GetBValue(b)));
}

void Sky(HDC dc) {
  constexpr int kBands = 48;
  for (int i = 0; i < kBands; ++i) {
    Paint paint(dc, Blend(RGB(10, 40, 110), RGB(90, 170, 220), i, kBands - 1));
    int top = kHeight * 7 / 10 * i / kBands;
    int bottom = kHeight * 7 / 10 * (i + 1) / kBands + 2;
    ::Rectangle(dc, -2, top, kWidth + 2, bottom);
  }
  Paint floor(dc, RGB(60, 70, 90));
  ::Rectangle(dc, -2, kHeight * 7 / 10, kWidth + 2, kHeight + 2);
  Paint desk(dc, RGB(150, 110, 70), RGB(100, 70, 40), 10);
  ::Rectangle(dc, 700, 1380, 2300, 1470);
  ::Rectangle(dc, 780, 1470, 860, 1900);
  ::Rectangle(dc, 2140, 1470, 2220, 1900);
}

void Workstation(HDC dc) {
  {
    Paint casing(dc, RGB(215, 215, 205), RGB(90, 90, 90), 12);
    ::RoundRect(dc, 980, 420, 2020, 1160, 80, 80);
    ::Rectangle(dc, 1410, 1160, 1590, 1280);
    ::RoundRect(dc, 1200, 1270, 1800, 1390, 40, 40);
  }
  Paint screen(dc, RGB(20, 60, 140), RGB(40, 40, 40), 10);
  ::Rectangle(dc, 1060, 500, 1940, 1080);
  {
    Paint window(dc, RGB(230, 230, 230), RGB(0, 0, 0), 6);
    ::Rectangle(dc, 1260, 640, 1740, 940);
  }
  Paint title(dc, RGB(0, 0, 160));
  ::Rectangle(dc, 1263, 643, 1737, 700);
  Paint bar(dc, RGB(0, 170, 0));
  ::Rectangle(dc, 1320, 820, 1600, 870);
}

void Disc(HDC dc) {
  Paint silver(dc, RGB(200, 205, 215), RGB(120, 120, 140), 10);
  ::Ellipse(dc, 2300, 260, 2800, 760);
  {
    // Light rings where the tracks catch the light.
    Paint ring(dc, RGB(200, 205, 215), RGB(240, 244, 252), 14);
    ::Ellipse(dc, 2350, 310, 2750, 710);
    Paint inner(dc, RGB(215, 220, 230), RGB(170, 175, 190), 8);
    ::Ellipse(dc, 2440, 400, 2660, 620);
  }
  Paint hole(dc, RGB(30, 60, 120), RGB(120, 120, 140), 10);
  ::Ellipse(dc, 2505, 465, 2595, 555);
}

void Network(HDC dc) {
  Paint line(dc, RGB(255, 255, 255), RGB(255, 210, 0), 24);
  POINT cable[] = {{2550, 780}, {2550, 900}, {2100, 900}, {2100, 780}};
  ::Polyline(dc, cable, 4);
  POINT arrow[] = {{2030, 780}, {2170, 780}, {2100, 690}};
  Paint head(dc, RGB(255, 210, 0));
  ::Polygon(dc, arrow, 3);
  for (int i = 0; i < 3; ++i) {
    Paint node(dc, RGB(240, 240, 240), RGB(60, 60, 60), 8);
    int x = 240 + i * 220;
    ::Rectangle(dc, x, 300, x + 160, 420);
    POINT wire[] = {{x + 80, 420}, {x + 80, 480}};
    ::Polyline(dc, wire, 2);
  }
  Paint wire(dc, RGB(255, 255, 255), RGB(240, 240, 240), 12);
  POINT backbone[] = {{320, 480}, {760, 480}, {760, 800}, {980, 800}};
  ::Polyline(dc, backbone, 4);
}

}  // namespace

winlib::ui::TMetafile SplashPicture() {
  return winlib::ui::TMetafile::Record(kWidth, kHeight, 1000, [](HDC dc) {
    Sky(dc);
    Network(dc);
    Workstation(dc);
    Disc(dc);
  });
}
