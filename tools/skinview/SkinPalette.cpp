#include "tools/skinview/SkinPalette.h"

#include <vector>

#include "ui/toolkit/LangManager.h"
#include "ui/toolkit/SkinStatus.h"
#include "ui/toolkit/SkinStyle.h"
#include "ui/toolkit/TinyXMLDocument.h"

namespace skinview {
namespace {

constexpr int64_t kSingleDensityMaxPixels = 296100;

// The palette element's children of one tag, each as its attribute map.
std::vector<toolkit::CPropertyMap> PaletteChildren(toolkit::CTinyXMLDocument& doc,
                                                   std::u16string_view palette,
                                                   std::u16string_view tag) {
  std::vector<toolkit::CPropertyMap> out;
  doc.PushCursor();
  if (doc.SelectNode(u"\\\\palette:name=" + std::u16string(palette), 0) == toolkit::S_OK) {
    std::vector<TiXmlElement*> children;
    toolkit::CTinyXMLDocument::FindChildren(doc.GetNode(), tag, &children);
    for (TiXmlElement* child : children) {
      doc.SetCursor(child);
      out.push_back(doc.GetAttributes());
    }
  }
  doc.PopCursor();
  return out;
}

bool HasPalette(toolkit::CTinyXMLDocument& doc, std::u16string_view palette) {
  doc.PushCursor();
  const bool found = doc.SelectNode(u"\\\\palette:name=" + std::u16string(palette), 0) == toolkit::S_OK;
  doc.PopCursor();
  return found;
}

}  // namespace

std::u16string ApplySkinPalette(int32_t widthPx, int32_t heightPx, bool night) {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  const std::u16string imageSet =
      static_cast<int64_t>(widthPx) * heightPx <= kSingleDensityMaxPixels ? u"day" : u"day_2x";
  lang->SetTextAllLanguages(u"curpalette", imageSet);
  toolkit::CTinyXMLDocument* doc = lang->FindNode(u"menu", u"finish");
  if (doc == nullptr || !HasPalette(*doc, u"default")) return imageSet;
  for (const toolkit::CPropertyMap& image : PaletteChildren(*doc, u"default", u"image")) {
    const std::u16string name = image.GetRaw(u"name");
    if (!name.empty()) lang->SetTextAllLanguages(name, imageSet + u":" + name);
  }
  std::u16string palette = night ? u"night" : u"day";
  if (!HasPalette(*doc, palette)) palette = u"default";
  toolkit::ClearSkinStyles();
  for (const toolkit::CPropertyMap& entry : PaletteChildren(*doc, palette, u"class")) {
    const std::u16string name = entry.GetRaw(u"name");
    if (name.empty()) continue;
    toolkit::SkinStyle style;
    style.Read(entry);
    toolkit::AddSkinStyle(name, style);
  }
  return imageSet;
}

}  // namespace skinview
