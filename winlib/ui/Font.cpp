#include "winlib/ui/Font.h"

#include <map>
#include <tuple>

#include "winlib/Owner.h"

namespace winlib::ui {
namespace {

using FontKey = std::tuple<std::string, int, bool>;

std::map<FontKey, GdiObject>& FontCache() {
  static std::map<FontKey, GdiObject> cache;
  return cache;
}

}  // namespace

HFONT TFont::Handle() const {
  // The colour is drawn by whoever paints the text; it is not part of the GDI font.
  FontKey key{Name, Height, Bold};
  GdiObject& font = FontCache()[key];
  if (!font) {
    font.reset(::CreateFontA(-Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Name.c_str()));
  }
  return static_cast<HFONT>(font.get());
}

}  // namespace winlib::ui
