#pragma once
// Controls without a window of their own, painted by their form: TImage shows a picture,
// here a vector drawing (an enhanced metafile) stretched over its place, or over the whole
// client area when aligned to it. Windowed controls on the same form stay in front of it.

#include <windows.h>

#include <functional>
#include <memory>

#include "winlib/ui/Types.h"

namespace winlib::ui {

class TForm;

class TGraphicControl : public TObject {
 public:
  ~TGraphicControl() override;
  TGraphicControl(const TGraphicControl&) = delete;
  TGraphicControl& operator=(const TGraphicControl&) = delete;

  TForm& Parent() const { return parent_; }
  // Its place now: the client area when aligned to it, else its bounds.
  RECT BoundsRect() const;
  bool CoversClient() const { return alignClient_; }
  virtual void Paint(HDC dc) = 0;
  void Invalidate();

 protected:
  TGraphicControl(TForm& parent, const TBounds& bounds, bool alignClient);

 private:
  TForm& parent_;
  TBounds bounds_;
  bool alignClient_;
};

// A picture recorded as an enhanced metafile, in a frame of Width x Height units at
// UnitsPerInch. Draw receives a DC whose logical coordinates are those units.
class TMetafile {
 public:
  TMetafile() = default;
  static TMetafile Record(int width, int height, int unitsPerInch,
                          const std::function<void(HDC)>& draw);
  HENHMETAFILE Handle() const { return handle_.get(); }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  struct Deleter {
    void operator()(HENHMETAFILE__* h) const { ::DeleteEnhMetaFile(h); }
  };
  std::shared_ptr<HENHMETAFILE__> handle_;
};

class TImage : public TGraphicControl {
 public:
  TImage(TForm& parent, const TBounds& bounds, bool alignClient);
  void SetPicture(TMetafile picture);
  // Stretched: the whole picture fills the control's place.
  void Paint(HDC dc) override;

 private:
  TMetafile picture_;
};

}  // namespace winlib::ui
