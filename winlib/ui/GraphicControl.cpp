#include "winlib/ui/GraphicControl.h"

#include "winlib/Error.h"
#include "winlib/Owner.h"
#include "winlib/ui/Form.h"

namespace winlib::ui {

TGraphicControl::TGraphicControl(TForm& parent, const TBounds& bounds, bool alignClient)
    : parent_(parent), bounds_(bounds), alignClient_(alignClient) {
  parent_.AddGraphic(this);
}

TGraphicControl::~TGraphicControl() { parent_.RemoveGraphic(this); }

RECT TGraphicControl::BoundsRect() const {
  RECT r;
  if (alignClient_) {
    ::GetClientRect(parent_.Handle(), &r);
  } else {
    r = {bounds_.Left, bounds_.Top, bounds_.Left + bounds_.Width, bounds_.Top + bounds_.Height};
  }
  return r;
}

void TGraphicControl::Invalidate() {
  RECT r = BoundsRect();
  ::InvalidateRect(parent_.Handle(), &r, FALSE);
}

TMetafile TMetafile::Record(int width, int height, int unitsPerInch,
                            const std::function<void(HDC)>& draw) {
  ScreenDc screen(::GetDC(nullptr));
  // The frame is given in hundredths of a millimetre; drawing happens in reference-device
  // pixels, so the units are mapped onto the frame's size in those pixels.
  RECT frame{0, 0, MulDiv(width, 2540, unitsPerInch), MulDiv(height, 2540, unitsPerInch)};
  HDC dc = ::CreateEnhMetaFileA(screen.get(), nullptr, &frame, "Picture\0\0");
  int pixelsX = MulDiv(frame.right, ::GetDeviceCaps(screen.get(), HORZRES),
                       ::GetDeviceCaps(screen.get(), HORZSIZE) * 100);
  int pixelsY = MulDiv(frame.bottom, ::GetDeviceCaps(screen.get(), VERTRES),
                       ::GetDeviceCaps(screen.get(), VERTSIZE) * 100);
  screen.reset();
  if (dc == nullptr) throw Error(CallFailed("CreateEnhMetaFileA", "", ::GetLastError()));
  ::SetMapMode(dc, MM_ANISOTROPIC);
  ::SetWindowExtEx(dc, width, height, nullptr);
  ::SetViewportExtEx(dc, pixelsX, pixelsY, nullptr);
  draw(dc);
  TMetafile picture;
  picture.handle_.reset(::CloseEnhMetaFile(dc), Deleter{});
  return picture;
}

TImage::TImage(TForm& parent, const TBounds& bounds, bool alignClient)
    : TGraphicControl(parent, bounds, alignClient) {}

void TImage::SetPicture(TMetafile picture) {
  picture_ = std::move(picture);
  Invalidate();
}

void TImage::Paint(HDC dc) {
  if (!picture_) return;
  RECT r = BoundsRect();
  ::PlayEnhMetaFile(dc, picture_.Handle(), &r);
}

}  // namespace winlib::ui
