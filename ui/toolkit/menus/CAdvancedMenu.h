// The touch menu of every skinned screen: a named "menu" element of the skin laid out as a grid
// of buttons inside the rectangle its dialog gives it, with a next-page button when the items do
// not fit, a history of menus to go back to, arrow-key focus and auto-repeat of held buttons.
// A tap either moves the menu (sub-menu, next menu, back, next page: answer 1, repaint) or ends
// as a command for the owner (answer 2: the activated item and the result name say which).
// Items live in a deque so that the current and activated item pointers survive appends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/skin/CPropertyMap.h"
#include "ui/toolkit/menus/CSkinMenuTarget.h"
#include "ui/toolkit/skin/SkinItem.h"

class TiXmlElement;

namespace toolkit {

class CAdvancedMenu;
class CSkinImageStore;
class CTinyXMLDocument;

// Called as handler(menu, item, result); it may overwrite the result.
using MenuButtonHandler = std::function<void(CAdvancedMenu&, SkinItem*, int&)>;

inline constexpr uint32_t kAutoRepeatMs = 300;
inline constexpr platform::gdi::ColorRef kControlClassColour = 0x5FA3FC;
inline constexpr std::u16string_view kButtonNext = u"Button_Next";
inline constexpr std::u16string_view kButtonDone = u"Button_Done";
inline constexpr std::u16string_view kButtonBack = u"Button_Back";
// Build flags: bit 0 builds nothing, bit 1 shows one page without a page button.
inline constexpr int32_t kBuildEmpty = 1;
inline constexpr int32_t kBuildNoPaging = 2;

// "#RRGGBB" as 0x00BBGGRR; anything else white (the skin's colour rule).
platform::gdi::ColorRef ParseMenuColour(std::u16string_view text);

struct MenuColours {
  platform::gdi::ColorRef rgbBG = 0x623E0E;
  platform::gdi::ColorRef rgbText = 0xFFFFFF;
  platform::gdi::ColorRef rgbTypeText = 0xFFFFFF;
  platform::gdi::ColorRef rgbEditFrame = 0xFFFFFF;
  platform::gdi::ColorRef rgbEditText = 0xFFFFFF;
  platform::gdi::ColorRef rgbMarkBG = 0xFB9728;
  platform::gdi::ColorRef rgbMarkFrame = 0xFFFFFF;
  platform::gdi::ColorRef rgbT9BG = 0x00FF00;
  platform::gdi::ColorRef rgbT9Text = 0x000000;
  platform::gdi::ColorRef rgbSeparator = 0xE98D32;
};

class CAdvancedMenu : public CSkinMenuTarget {
 public:
  CAdvancedMenu();
  ~CAdvancedMenu() override = default;
  CAdvancedMenu(const CAdvancedMenu&) = delete;
  CAdvancedMenu& operator=(const CAdvancedMenu&) = delete;

  void DrawBackground(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                      GraphicsCanvas* canvas) override;
  void DrawItems(platform::gdi::Dc& dc, const platform::gdi::Rect& rect, GraphicsCanvas* canvas,
                 std::u16string_view filter) override;
  int OnTimer(uint32_t id) override;
  int OnLButtonDown(int32_t x, int32_t y) override;
  int OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) override;
  int OnLButtonUp(int32_t x, int32_t y) override;
  SkinItem* GetCurrentItem(uint32_t key = 0) override;
  SkinItem* GetActivatedItem() override { return m_activated; }
  void SetCurrentItem(SkinItem* item) override;
  void SetActivatedItem(SkinItem* item) override { m_activated = item; }
  SkinItem* HitTest(int32_t x, int32_t y) override;
  int32_t Build(const platform::gdi::Rect& rect, int32_t flags) override;
  int Back() override;
  int NextPage() override;
  int PrevPage() override;
  int MoveFocus(uint32_t key) override;
  void FocusFirstItem() override;
  std::u16string GetMenuName() const override { return m_name; }

  virtual int32_t Rebuild() { return Build(m_buildRect, m_buildFlags); }
  virtual void OnDefaultCommand(SkinItem*, int&) {}
  virtual platform::gdi::ColorRef GetClassColor(std::u16string_view name,
                                                std::u16string_view className) const;
  virtual platform::gdi::ColorRef GetSelectedClassColor(std::u16string_view name,
                                                        std::u16string_view className) const;
  virtual bool IsAutoRepeat(std::u16string_view) const { return false; }
  virtual bool GetListRect(platform::gdi::Rect*) const { return false; }
  virtual void SetListFocus(bool on) { m_listFocus = on; }
  virtual bool IsListFocused() const { return m_listFocus; }
  virtual int OnKey(uint32_t) { return 0; }
  virtual int OnEditEnter() { return 0; }
  virtual int ActivateItem(SkinItem* item);
  virtual const CPropertyMap& LoadProps(std::u16string_view buttonName);

  int32_t Load(const char16_t* name, bool keepHistory);
  int32_t LoadNode(const char16_t* name);
  std::u16string GetResult() const { return m_resultName; }
  int32_t GetResultValue() const { return m_resultValue; }
  void SetResult(std::u16string_view name, int32_t value);
  void ClearResult();
  void AddButtonHandler(std::u16string_view name, MenuButtonHandler handler);
  bool HasButtonHandler(std::u16string_view name) const {
    return m_handlers.count(std::u16string(name)) != 0;
  }
  void SetImageStore(CSkinImageStore* store) { m_store = store; }
  SkinItem* FindItem(std::u16string_view name);
  int ActivateItemByName(std::u16string_view name);
  void Clear();
  int32_t GetFirstVisible() const { return m_first; }
  int32_t SetFirstVisible(int32_t index);
  int ActivateCurrent();
  std::u16string GetButtonName(TiXmlElement* element, int32_t kind);
  std::u16string GetButtonTip(TiXmlElement* element, int32_t kind);
  // Appends a button for a control element at rect or, without one, at its x, y, cx, cy.
  SkinItem* LoadControl(TiXmlElement* element, const platform::gdi::Rect* rect);
  void ReadColors(CTinyXMLDocument& document);

  const MenuColours& Colours() const { return m_colours; }
  const std::deque<SkinItem>& Items() const { return m_items; }
  int32_t PageSize() const { return m_pageSize; }
  size_t HistoryDepth() const { return m_history.size(); }
  CTinyXMLDocument* Document() const { return m_document; }

 protected:
  int32_t LoadItems(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t first,
                    bool paging);
  SkinItem& AppendItem(SkinItem item, std::u16string_view className, int32_t fontSize);
  std::deque<SkinItem>& MutableItems() { return m_items; }

  platform::gdi::Rect m_buildRect;
  int32_t m_buildFlags = 0;
  int32_t m_repeatCount = 0;
  SkinItem* m_current = nullptr;
  CSkinImageStore* m_store = nullptr;
  int32_t m_first = 0;
  int32_t m_pageSize = 0;
  std::u16string m_name = u"main";
  MenuColours m_colours;
  std::deque<SkinItem> m_items;
  std::map<std::u16string, MenuButtonHandler> m_handlers;
  CTinyXMLDocument* m_document = nullptr;
  std::vector<std::u16string> m_history;
  uint32_t m_pressTimeMs = 0;
  std::u16string m_resultName;
  int32_t m_resultValue = 0;
  SkinItem* m_activated = nullptr;
  bool m_listFocus = false;
  CPropertyMap m_props;
};

}  // namespace toolkit
