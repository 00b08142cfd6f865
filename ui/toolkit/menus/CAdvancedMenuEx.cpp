/*
 * Builds a skinned menu whose area is split into the menu body and a strip of control buttons
 * along the bottom, and moves to other keyboard layouts from three of those buttons. Build looks
 * for the menu's "controlbuttons" element and builds the base menu in the rectangle shortened by
 * the strip height. BuildStrip then lays that element's items, or those of a shared set it refers
 * to, out in equal slots along the strip. Rebuild repeats Build with the stored rectangle and
 * flags, which SwitchKeyboard relies on after loading another layout.
 */
#include "ui/toolkit/menus/CAdvancedMenuEx.h"

#include <algorithm>

#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

using platform::gdi::Rect;

// The strip is 10% of the larger screen side and never less than kMinStripHeightPx. An 800x480
// screen gives 80; a 320x240 screen gives 32, which is raised to 35.
int32_t ControlStripHeight() {
  const int32_t side = std::max(shellbase::GetScreenWidth(), shellbase::GetScreenHeight());
  return std::max(kMinStripHeightPx, SkinRoundToInt(0.1 * side));
}

// When the language manager does not know the document, both members stay null and there is
// nothing to pop. When the document is found but the path does not select, set stays null while
// the cursor is still pushed, so the caller pops it anyway.
SharedButtonSet OpenSharedButtonSet(std::u16string_view kind, std::u16string_view name) {
  SharedButtonSet shared;
  shared.document = CLangManager::Instance()->FindNode(kind, name);
  if (shared.document == nullptr) return shared;
  shared.document->PushCursor();
  const std::u16string path = u"\\\\" + std::u16string(kind) + u":name=" + std::u16string(name);
  if (shared.document->SelectNode(path, 0) == S_OK && shared.document->GetNode() != nullptr) {
    shared.set = shared.document->GetNode()->ToElement();
  }
  return shared;
}

// Each handler casts the base menu back to CAdvancedMenuEx, so it may only ever be called with
// this menu.
CAdvancedMenuEx::CAdvancedMenuEx() {
  AddButtonHandler(kButtonNextLayout, [](CAdvancedMenu& menu, SkinItem*, int& result) {
    static_cast<CAdvancedMenuEx&>(menu).SwitchKeyboard(
        CLangManager::Instance()->NextKeyboard(menu.GetMenuName()), result);
  });
  AddButtonHandler(kButtonPrevLayout, [](CAdvancedMenu& menu, SkinItem*, int& result) {
    static_cast<CAdvancedMenuEx&>(menu).SwitchKeyboard(
        CLangManager::Instance()->PrevKeyboard(menu.GetMenuName()), result);
  });
  // Caps moves to the keyboard named by the current keyboard's "caps_nextmenu". An unknown current
  // keyboard leaves result untouched.
  AddButtonHandler(kButtonCaps, [](CAdvancedMenu& menu, SkinItem*, int& result) {
    const LanguageEntry* entry = CLangManager::Instance()->FindKeyboard(menu.GetMenuName());
    if (entry == nullptr) return;
    static_cast<CAdvancedMenuEx&>(menu).SwitchKeyboard(entry->props.GetRaw(u"caps_nextmenu"),
                                                       result);
  });
}

// An empty name or a failed LoadNode returns 0 and leaves both result and the built menu
// unchanged. On success the menu is rebuilt with the rectangle and flags of the last Build.
int CAdvancedMenuEx::SwitchKeyboard(const std::u16string& name, int& result) {
  if (name.empty() || LoadNode(name.c_str()) != S_OK) return 0;
  result = 1;
  Rebuild();
  return 1;
}

// The override takes precedence over the "ref" attribute in BuildStrip, but only from the next
// Build or Rebuild on. An empty name clears it.
std::u16string CAdvancedMenuEx::SetControlButtonsRef(std::u16string_view name) {
  std::u16string old = m_controlsRef;
  m_controlsRef = std::u16string(name);
  return old;
}

// Matched case-insensitively against the names recorded by the last BuildStrip; a null item is
// never a control button.
bool CAdvancedMenuEx::IsControlButton(const SkinItem* item) const {
  if (item == nullptr) return false;
  const std::u16string name = item->GetName();
  return std::any_of(m_controlNames.begin(), m_controlNames.end(),
                     [&](const std::u16string& n) { return platform::EqualsNoCase(n, name); });
}

// The layout buttons show the properties of the keyboard they switch to. Caps gets a copy of the
// current keyboard's properties with "nextmenu" and "image" replaced by the caps_ values; the
// returned m_layoutProps is overwritten by the next caps call. An unknown keyboard falls back to
// the base properties.
const CPropertyMap& CAdvancedMenuEx::LoadProps(std::u16string_view buttonName) {
  CLangManager* lang = CLangManager::Instance();
  const std::u16string name = GetMenuName();
  if (buttonName == kButtonNextLayout || buttonName == kButtonPrevLayout) {
    const std::u16string other =
        buttonName == kButtonNextLayout ? lang->NextKeyboard(name) : lang->PrevKeyboard(name);
    if (const LanguageEntry* entry = lang->FindKeyboard(other)) return entry->props;
  } else if (buttonName == kButtonCaps) {
    if (const LanguageEntry* entry = lang->FindKeyboard(name)) {
      m_layoutProps.Copy(&entry->props);
      m_layoutProps.SetString(u"nextmenu", entry->props.GetRaw(u"caps_nextmenu"));
      m_layoutProps.SetString(u"image", entry->props.GetRaw(u"caps_image"));
      return m_layoutProps;
    }
  }
  return CAdvancedMenu::LoadProps(buttonName);
}

// The names are cleared first, so a failed build leaves none. The cursor is pushed and popped
// around the lookup, so the base Build sees the cursor where it was before.
int32_t CAdvancedMenuEx::Build(const Rect& rect, int32_t flags) {
  m_exRect = rect;
  m_exFlags = flags;
  m_controlNames.clear();
  if (m_document == nullptr || m_document->GetNode() == nullptr) return S_FALSE;
  const int32_t strip = ControlStripHeight();
  m_document->PushCursor();
  TiXmlElement* controls = nullptr;
  if (m_document->SelectNode(u"\\\\menu:name=" + m_name, 0) == S_OK) {
    ReadColors(*m_document);
    if (TiXmlNode* node = m_document->GetNode()) controls = node->FirstChildElement("controlbuttons");
  }
  m_document->PopCursor();
  if (controls == nullptr) return CAdvancedMenu::Build(rect, flags);
  // Only the part above the strip goes to the base menu. For example, a 480x800 rectangle with an
  // 80 px strip gives the base menu bottom 720.
  const int32_t result =
      CAdvancedMenu::Build(Rect{rect.left, rect.top, rect.right, rect.bottom - strip}, flags);
  BuildStrip(controls, rect, strip);
  return result;
}

// The items are walked twice: the first pass counts the visible ones so the width can be split
// evenly, and the second loads each item in its slot. Both pushed cursors are popped at the end:
// this document's own and the one OpenSharedButtonSet pushed.
void CAdvancedMenuEx::BuildStrip(TiXmlElement* controls, const Rect& rect, int32_t stripPx) {
  CTinyXMLDocument* doc = m_document;
  doc->PushCursor();
  doc->SetCursor(controls);
  // A nonzero "forced" keeps the element's own items and ignores both the override and "ref".
  const bool forced = doc->GetIntAttribute(u"forced", 0) != 0;
  const std::u16string setName = !m_controlsRef.empty() ? m_controlsRef : doc->GetAttribute(u"ref");
  TiXmlElement* set = controls;
  SharedButtonSet shared;
  if (!forced && !setName.empty()) {
    shared = OpenSharedButtonSet(u"controlbuttons", setName);
    if (shared.set != nullptr) {
      set = shared.set;
      doc = shared.document;  // the shared set's buttons belong to its document
    }
  }
  std::vector<TiXmlElement*> elements;
  if (set != nullptr) CTinyXMLDocument::FindChildren(set, u"item", &elements);
  // With two layouts the previous one is the next one too: one key names it, the other is
  // left out rather than naming it a second time.
  CLangManager* lang = CLangManager::Instance();
  const bool oneOtherLayout =
      lang != nullptr && platform::EqualsNoCase(lang->PrevKeyboard(GetMenuName()),
                                                lang->NextKeyboard(GetMenuName()));
  const auto isHidden = [&] {
    if (doc->GetIntAttribute(u"hidden", 0) != 0) return true;
    return oneOtherLayout && platform::EqualsNoCase(doc->GetAttribute(u"name"), kButtonPrevLayout);
  };
  int32_t visible = 0;
  for (TiXmlElement* e : elements) {
    doc->SetCursor(e);
    if (!isHidden()) ++visible;
  }
  const int32_t width = std::max(rect.right - rect.left, GetDialogRect().Width());
  // Integer division leaves the remainder on the right. For example, width 480 with 7 visible
  // items gives 68 px slots ending at 476; with no visible items every slot is 0.
  const int32_t slot = visible > 0 ? width / visible : 0;
  CTinyXMLDocument* menuDoc = m_document;
  // m_document is swapped only for the loading loop and restored before the pops.
  m_document = doc;  // LoadControl reads the elements through their own document
  int32_t k = 0;
  for (TiXmlElement* e : elements) {
    doc->SetCursor(e);
    const bool hidden = isHidden();
    // A hidden button exists (by name) but has no area: never drawn nor hit.
    const Rect r = hidden ? Rect{0, rect.bottom - stripPx, 0, rect.bottom}
                          : Rect{k * slot, rect.bottom - stripPx, (k + 1) * slot, rect.bottom};
    // Hidden items do not advance k, so the visible ones stay packed from the left.
    if (!hidden) ++k;
    // Only items that LoadControl actually returns are recorded as control buttons.
    if (SkinItem* item = LoadControl(e, &r)) m_controlNames.push_back(item->GetName());
  }
  m_document = menuDoc;
  if (shared.document != nullptr) shared.document->PopCursor();
  menuDoc->PopCursor();
}

}  // namespace toolkit
