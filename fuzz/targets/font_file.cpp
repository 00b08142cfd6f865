// Font files ("system.oaf"): loaded, then every face draws a short text in each style, since
// what the loader accepts the glyph drawing must survive.
#include "engine/graphics/drawText.h"
#include "engine/graphics/graphics.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string path = fuzz::WriteScratchFile(u"system.oaf", data, size);
  BitmapFont* font = LoadBitmapFont(path.c_str());
  if (font == nullptr) return 0;
  if (GraphicsCanvas* canvas = CreateDibCanvas(font, 48, 32)) {
    // Codes inside and beyond any character map, and one past the basic plane's halves.
    static constexpr char16_t kText[] = u"Ag 0\u0416\u00e9\uffff";
    for (int face = 0; face < font->faceCount; ++face) {
      for (int style = 0; style < 8; ++style) {
        if (CanvasSelectFont(canvas, font->faces[face].header.name, style & 1, (style >> 1) & 1,
                             0, (style >> 2) & 1, 14.0, 30.0 * style, 0) == 0) {
          continue;
        }
        CanvasDrawText(canvas, 4, 20, kText, -1);
      }
    }
    DestroyCanvas(canvas);
  }
  FreeBitmapFont(font);
  return 0;
}
