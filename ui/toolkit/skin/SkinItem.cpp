/*
 * Paints skinned menu items with one cache per look. Paint shifts the rectangle by the offset,
 * then either copies the cached look's visible part onto dc, or paints in full. A full paint
 * resolves a style (prefixed class first, then the plain class), fills through it and draws the
 * image and caption. For a cacheable class it then copies the result into a fresh surface. m_rect
 * is restored before every return after the shift, so offsets never accumulate.
 */
#include "ui/toolkit/skin/SkinItem.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DrawText.h"
#include "ui/toolkit/skin/SkinImageStore.h"
#include "ui/toolkit/skin/SkinItemCell.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinText.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace toolkit {
namespace {

constexpr int32_t kBackgroundInsetPx = 2;
constexpr int32_t kCaptionInsetXPx = 4;
constexpr int32_t kCaptionInsetYPx = 5;
constexpr double kImageMarginPx = 5.0;

// Case-insensitive: "Extra" matches as well.
bool IsExtra(std::u16string_view className) { return platform::EqualsNoCase(className, kClassExtra); }

}  // namespace

SkinItem::SkinItem(CSkinImageStore* store, const platform::gdi::Rect& rect,
                   CTinyXMLDocument* document, TiXmlElement* element, int32_t kind,
                   std::u16string_view name, std::u16string_view imageName,
                   std::u16string_view caption, std::u16string_view className,
                   std::u16string_view lang)
    : m_element(element),
      m_document(document),
      m_kind(kind),
      m_store(store),
      m_name(name),
      m_caption(caption),
      m_imageName(imageName),
      m_class(className),
      m_lang(lang),
      m_rect(rect) {
  // Until SetColours or a style changes them: black on white normally, white on black when
  // selected.
  m_normal.background = 0xFFFFFF;
  m_normal.text = 0x000000;
  m_selected.background = 0x000000;
  m_selected.text = 0xFFFFFF;
}

SkinItem::SkinItem(const SkinItem& other) { CopyFrom(other); }

SkinItem& SkinItem::operator=(const SkinItem& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

void SkinItem::CopyFrom(const SkinItem& o) {
  m_element = o.m_element;
  m_document = o.m_document;
  m_kind = o.m_kind;
  m_store = o.m_store;
  m_normal.background = o.m_normal.background;
  m_normal.text = o.m_normal.text;
  m_selected.background = o.m_selected.background;
  m_selected.text = o.m_selected.text;
  // The caches stay with the original: the copy paints through its style once.
  m_normal.cache.reset();
  m_selected.cache.reset();
  m_normal.cacheValid = false;
  m_selected.cacheValid = false;
  m_name = o.m_name;
  m_caption = o.m_caption;
  m_imageName = o.m_imageName;
  m_class = o.m_class;
  m_lang = o.m_lang;
  m_rect = o.m_rect;
  m_fontSizePt = o.m_fontSizePt;
  m_repeatCount = 0;
}

void SkinItem::SetColours(platform::gdi::ColorRef normalBackground,
                          platform::gdi::ColorRef selectedBackground,
                          platform::gdi::ColorRef normalText, platform::gdi::ColorRef selectedText,
                          int32_t fontSizePt) {
  m_normal.background = normalBackground;
  m_selected.background = selectedBackground;
  m_normal.text = normalText;
  m_selected.text = selectedText;
  m_fontSizePt = fontSizePt;
}

int SkinItem::Paint(platform::gdi::Dc& dc, bool selected, int32_t dx, int32_t dy,
                    GraphicsCanvas* canvas, std::u16string_view stylePrefix) {
  // A zero-width or zero-height rectangle returns 0 before anything is shifted or painted.
  if (m_rect.left == m_rect.right || m_rect.top == m_rect.bottom) return 0;
  const platform::gdi::Rect saved = m_rect;
  m_rect = platform::gdi::Offset(m_rect, dx, dy);
  State& state = selected ? m_selected : m_normal;
  const bool cacheable = !IsExtra(m_class);
  const int32_t w = m_rect.Width();
  const int32_t h = m_rect.Height();
  if (cacheable && state.cacheValid && state.cache) {
    // Row copies inside the clip: the cache has the target's pixel layout.
    const platform::gdi::Rect device = dc.ToDevice(m_rect);
    // Only the part inside dc's clip is copied, read from the cache at the same offset: a device
    // rect at x 100 clipped from x 120 copies from cache column 20.
    const platform::gdi::Rect part = platform::gdi::Intersect(device, dc.Clip());
    if (!part.IsEmpty()) {
      BlitSurfaceBlock(dc.Surface(), part.left, part.top, part.Width(), part.Height(),
                       state.cache->Surface(), part.left - device.left, part.top - device.top);
    }
    m_rect = saved;
    return 1;
  }
  const SkinStyle* style = nullptr;
  // With prefix "night" and class "btn", "night_btn" is looked up first, falling back to "btn".
  if (!stylePrefix.empty()) {
    std::u16string prefixed(stylePrefix);
    prefixed += u'_';
    prefixed += m_class;
    style = FindSkinStyle(prefixed);
  }
  if (style == nullptr) style = FindSkinStyle(m_class);
  // Fills need a canvas; without one, no background or selection is drawn, though the style's text
  // colour and font size still apply.
  if (canvas != nullptr && style != nullptr) {
    // Inset 2 px on every side: a 100x40 item fills 96x36.
    const platform::gdi::Rect inner{m_rect.left + kBackgroundInsetPx, m_rect.top + kBackgroundInsetPx,
                                    m_rect.right - kBackgroundInsetPx,
                                    m_rect.bottom - kBackgroundInsetPx};
    FillStyled(*style, inner, canvas);
    if (selected) DrawStyledSelection(*style, inner, dc, true);
  }
  if (style != nullptr) {
    // The style overrides the state's text colour and the font size; both persist into later
    // paints and into copies.
    state.text = style->textcolor;
    m_fontSizePt = style->fontsize;
  }
  PaintImageAndCaption(dc, selected, state.text);
  int result = 0;
  // Extra items skip this and return 0 even after a full paint.
  if (cacheable) {
    // Filled from dc at the item's device position, so it holds everything dc shows there after
    // painting, background included.
    auto cache = std::make_unique<platform::gdi::OwnedSurface>(w, h);
    // If the surface cannot be made, nothing is cached, 0 is returned and the next paint draws in
    // full again.
    if (cache->IsValid()) {
      const platform::gdi::Rect device = dc.ToDevice(m_rect);
      BlitSurfaceBlock(cache->Surface(), 0, 0, w, h, dc.Surface(), device.left, device.top);
      state.cache = std::move(cache);
      state.cacheValid = true;
      result = 1;
    }
  }
  m_rect = saved;
  return result;
}

void SkinItem::PaintImageAndCaption(platform::gdi::Dc& dc, bool selected,
                                    platform::gdi::ColorRef colour) {
  const platform::gdi::Dib8* bitmap = nullptr;
  if (m_store != nullptr) {
    // The image name falls back to the item name, and m_lang serves as the section, so a name
    // without its own section is looked up under it.
    bitmap = m_store->GetImage(m_imageName.empty() ? m_name : m_imageName, u"", m_lang, selected);
  }
  // Without an image, the caption (or the name when the caption is empty) is drawn over the whole
  // rectangle.
  if (bitmap == nullptr || bitmap->IsEmpty()) {
    DrawCaption(dc, m_caption.empty() ? m_name : m_caption, m_rect, colour);
    return;
  }
  const double s = GetSkinScale();
  // Example at scale 1.5: a 32x20 bitmap is drawn 48x30.
  const int32_t w = SkinRoundToInt(bitmap->Width() * s);
  const int32_t h = SkinRoundToInt(bitmap->Height() * s);
  const int32_t x = m_rect.left + (m_rect.Width() - w) / 2;
  int32_t y = 0;
  if (!m_caption.empty()) {
    dc.SelectFont(SkinFont(m_fontSizePt));
    const int32_t lineHeight = platform::gdi::GetTextMetrics(dc).height;
    y = m_rect.top + std::max(SkinRoundToInt(kImageMarginPx * s),
                              (m_rect.Height() - h - 2 * lineHeight) / 2);
  } else {
    y = m_rect.top + (m_rect.Height() - h) / 2;
  }
  // The whole bitmap is stretched to w by h through the keyed blit.
  platform::gdi::StretchBltKeyed(dc, x, y, w, h, platform::gdi::SourceOf(*bitmap), 0, 0,
                                 bitmap->Width(), bitmap->Height());
  if (!m_caption.empty()) {
    // The caption gets the space from the image's bottom to the rectangle's bottom.
    DrawCaption(dc, m_caption, platform::gdi::Rect{m_rect.left, y + h, m_rect.right, m_rect.bottom},
                colour);
  }
}

void SkinItem::DrawCaption(platform::gdi::Dc& dc, std::u16string_view text,
                           const platform::gdi::Rect& rect, platform::gdi::ColorRef colour) {
  // Inset 4 px at the sides and 5 px top and bottom; lines are wrapped to the inset width.
  const platform::gdi::Rect r{rect.left + kCaptionInsetXPx, rect.top + kCaptionInsetYPx,
                              rect.right - kCaptionInsetXPx, rect.bottom - kCaptionInsetYPx};
  dc.SelectFont(SkinFont(m_fontSizePt));
  dc.SetTextColor(colour);
  // Transparent mode keeps the painted background behind the text.
  dc.SetBkMode(platform::gdi::BkMode::Transparent);
  DrawSkinLines(dc, ItemTextLines(dc, text, r.Width()), r, kCaptionFormat);
}

}  // namespace toolkit
