// One button of a skinned menu: name, caption, image and style class, its rectangle in menu
// coordinates and two paint caches, one for the normal and one for the selected look. The first
// paint of a look goes through the styles, the font and the image scaling and keeps the result;
// every later paint of that look is one block copy. Items of the class "extra" (their look
// follows the list's state) are never cached. Menus hold items by value: a copy keeps every field
// but the caches (and the repeat count), so it paints through its style again once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/Dc.h"

struct GraphicsCanvas;
class TiXmlElement;

namespace toolkit {

class CSkinImageStore;
class CTinyXMLDocument;

inline constexpr int32_t kItemButton = 0;
inline constexpr int32_t kItemNextPage = 1;
inline constexpr int32_t kItemBack = 3;
inline constexpr int32_t kItemCommandOnly = 4;
inline constexpr std::u16string_view kClassExtra = u"extra";
inline constexpr std::u16string_view kClassControl = u"control";
// DrawText format of captions: centred both ways, single line, no clipping.
inline constexpr uint32_t kCaptionFormat = 0x125;

class SkinItem {
 public:
  struct State {
    platform::gdi::ColorRef background = 0;
    platform::gdi::ColorRef text = 0;
    std::unique_ptr<platform::gdi::OwnedSurface> cache;
    bool cacheValid = false;
  };

  SkinItem(CSkinImageStore* store, const platform::gdi::Rect& rect, CTinyXMLDocument* document,
           TiXmlElement* element, int32_t kind, std::u16string_view name,
           std::u16string_view imageName, std::u16string_view caption,
           std::u16string_view className, std::u16string_view lang);
  SkinItem(const SkinItem& other);
  SkinItem& operator=(const SkinItem& other);
  virtual ~SkinItem() = default;

  // Paints the item moved by (dx, dy) onto dc; canvas (may be null) is dc's canvas for the
  // style fills. Nonzero when the look came from or went into its cache; 0 for an empty
  // rectangle.
  virtual int Paint(platform::gdi::Dc& dc, bool selected, int32_t dx, int32_t dy,
                    GraphicsCanvas* canvas, std::u16string_view stylePrefix);
  virtual platform::gdi::ColorRef GetTransparentColor() const { return platform::gdi::kKeyColor; }

  bool ContainsPoint(int32_t x, int32_t y) const { return m_rect.Contains(x, y); }
  std::u16string GetName() const { return m_name; }
  int32_t GetKind() const { return m_kind; }
  void SetRepeatCount(int32_t count) { m_repeatCount = count; }
  int32_t RepeatCount() const { return m_repeatCount; }
  void SetColours(platform::gdi::ColorRef normalBackground, platform::gdi::ColorRef selectedBackground,
                  platform::gdi::ColorRef normalText, platform::gdi::ColorRef selectedText,
                  int32_t fontSizePt);

  const platform::gdi::Rect& Rect() const { return m_rect; }
  void SetRect(const platform::gdi::Rect& rect) { m_rect = rect; }
  const std::u16string& Caption() const { return m_caption; }
  const std::u16string& ClassName() const { return m_class; }
  void SetClassName(std::u16string_view name) { m_class.assign(name); }
  const std::u16string& ImageName() const { return m_imageName; }
  TiXmlElement* Element() const { return m_element; }
  CTinyXMLDocument* Document() const { return m_document; }
  const State& NormalState() const { return m_normal; }
  const State& SelectedState() const { return m_selected; }
  int32_t FontSize() const { return m_fontSizePt; }

 private:
  void CopyFrom(const SkinItem& other);
  void PaintImageAndCaption(platform::gdi::Dc& dc, bool selected, platform::gdi::ColorRef colour);
  void DrawCaption(platform::gdi::Dc& dc, std::u16string_view text, const platform::gdi::Rect& rect,
                   platform::gdi::ColorRef colour);

  TiXmlElement* m_element = nullptr;
  CTinyXMLDocument* m_document = nullptr;
  int32_t m_kind = kItemButton;
  CSkinImageStore* m_store = nullptr;
  State m_normal;
  State m_selected;
  std::u16string m_name;
  std::u16string m_caption;
  std::u16string m_imageName;
  std::u16string m_class;
  std::u16string m_lang;
  platform::gdi::Rect m_rect;
  int32_t m_fontSizePt = 0;
  int32_t m_repeatCount = 0;
};

}  // namespace toolkit
