// Turns a skin's table layout ("layout" element: a table of tr rows and td cells, sizes in
// pixels or percentages, tables nested in cells) into a CLayoutItem of absolute cell rectangles,
// and keeps the built layouts in a process-wide cache by name, together with the screen
// rectangle they were built for. User-interface thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/gdi/GdiTypes.h"
#include "ui/toolkit/menus/CLayoutItem.h"

class TiXmlElement;

namespace toolkit {

class CTinyXMLDocument;

class CLayoutManager {
 public:
  // 1 when the name is cached (the rectangle is not compared) or was built and cached; 0 when
  // the build failed, caching nothing.
  static int Load(std::u16string_view name, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);
  // 0 (S_OK) or an error: E_POINTER without the layout, E_INVALIDARG for a row without a
  // height, a cell without a width or an empty size, or the document query's error.
  static int32_t Build(CLayoutItem& item, std::u16string_view name, int32_t left, int32_t top,
                       int32_t right, int32_t bottom);
  // A decimal integer after optional blanks, "%" last making it a percentage of extent
  // (rounded half away from zero). E_INVALIDARG for an empty text, else S_OK.
  static int32_t ParseSize(std::u16string_view text, int32_t extent, int32_t* size);
  // The cached layout of that name; null when none is cached.
  static CLayoutItem* Find(std::u16string_view name);
};

void ClearLayoutCache();
void SetBuiltScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// 1 when a rectangle was stored and the screen's orientation now (portrait when its height is at
// least its width) differs from the stored one's, else 0.
int HasOrientationChanged();

}  // namespace toolkit
