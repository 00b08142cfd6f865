// A skinned menu with a strip of control buttons along its bottom edge, as the on-screen
// keyboards have: caps lock, previous and next keyboard layout and whatever else the keyboard's
// "controlbuttons" set names. Keyboards may share one set by reference. Layout and caps switches
// move to another keyboard menu without touching the history, so Back returns to the menu shown
// before the keyboard.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/menus/CAdvancedMenu.h"

namespace toolkit {

inline constexpr std::u16string_view kButtonNextLayout = u"Button_NextLayout";
inline constexpr std::u16string_view kButtonPrevLayout = u"Button_PrevLayout";
inline constexpr std::u16string_view kButtonCaps = u"Button_Caps";
inline constexpr int32_t kMinStripHeightPx = 35;

// max(35, the larger screen side / 10 rounded).
int32_t ControlStripHeight();

// A top-level set of buttons (the path "\\\\KIND:name=NAME") in the document the language
// manager holds it in. When the document is known its cursor is pushed (and left on the set
// when it was found): the caller pops it.
struct SharedButtonSet {
  CTinyXMLDocument* document = nullptr;
  TiXmlElement* set = nullptr;
};
SharedButtonSet OpenSharedButtonSet(std::u16string_view kind, std::u16string_view name);

class CAdvancedMenuEx : public CAdvancedMenu {
 public:
  CAdvancedMenuEx();

  int32_t Build(const platform::gdi::Rect& rect, int32_t flags) override;
  int32_t Rebuild() override { return Build(m_exRect, m_exFlags); }
  const CPropertyMap& LoadProps(std::u16string_view buttonName) override;

  // Returns the previous override.
  std::u16string SetControlButtonsRef(std::u16string_view name);
  bool IsControlButton(const SkinItem* item) const;
  const std::vector<std::u16string>& ControlButtonNames() const { return m_controlNames; }

 private:
  // The set at the cursor's "controlbuttons" child, built along the strip.
  void BuildStrip(TiXmlElement* controls, const platform::gdi::Rect& rect, int32_t stripPx);
  int SwitchKeyboard(const std::u16string& name, int& result);

  platform::gdi::Rect m_exRect;
  int32_t m_exFlags = 0;
  std::u16string m_controlsRef;
  CPropertyMap m_layoutProps;
  std::vector<std::u16string> m_controlNames;
};

}  // namespace toolkit
