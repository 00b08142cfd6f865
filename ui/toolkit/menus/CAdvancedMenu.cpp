/*
 * Builds and runs a skin-driven touch menu. LoadNode or Load picks the menu document and records
 * history, then Build selects that menu's element, reads its colours and lays its items out as a
 * grid through LoadItems, reserving the last cell for a next-page button when they do not fit.
 * Press, move, release and timer events keep m_current and the press time. ActivateItem decides,
 * in order, between back, next page, sub-menu, next menu and a command sent to a named handler or
 * OnDefaultCommand. m_current and m_activated point into m_items, which Clear empties on every
 * build, so item pointers held across a rebuild are no longer valid.
 */
#include "ui/toolkit/menus/CAdvancedMenu.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "ui/toolkit/menus/FocusSearch.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {
namespace {

using platform::gdi::Rect;

// Reads attributes of one element through the document, the cursor put back afterwards.
class ElementReader {
 public:
  // Pushes the document cursor before moving it to the element and pops it in the destructor, so
  // reading an item's attributes leaves the cursor on the menu node; the push and pop only stay
  // balanced if each reader is destroyed in scope order.
  ElementReader(CTinyXMLDocument& doc, TiXmlElement* element) : m_doc(doc) {
    m_doc.PushCursor();
    m_doc.SetCursor(element);
  }
  ~ElementReader() { m_doc.PopCursor(); }
  std::u16string Text(std::u16string_view key, std::u16string_view def = {}) {
    return m_doc.GetAttribute(key, def);
  }
  int32_t Int(std::u16string_view key, int32_t def) { return m_doc.GetIntAttribute(key, def); }

 private:
  CTinyXMLDocument& m_doc;
};

// Read from the shared UI state; when set, the highlighted item stays after a release and the
// first item takes focus.
bool KeepHighlight() { return UiState().keepHighlight; }

}  // namespace

platform::gdi::ColorRef ParseMenuColour(std::u16string_view text) { return ParseSkinColour(text); }

CAdvancedMenu::CAdvancedMenu() {
  // A tap on "Done" ends as a command without reaching OnDefaultCommand.
  AddButtonHandler(kButtonDone, [](CAdvancedMenu&, SkinItem*, int&) {});
}

// Looks for a style named for this menu first, then the generic "menu" style; without a canvas or
// any style nothing is drawn, and the dc is not used.
void CAdvancedMenu::DrawBackground(platform::gdi::Dc&, const Rect& rect, GraphicsCanvas* canvas) {
  if (canvas == nullptr) return;
  const SkinStyle* style = FindSkinStyle(u"menu_" + m_name);
  if (style == nullptr) style = FindSkinStyle(u"menu");
  if (style != nullptr) FillStyled(*style, rect, canvas);
}

// kFilterPressed draws only the current item, an empty filter draws every item, and any other
// filter draws only items whose class name matches it exactly.
void CAdvancedMenu::DrawItems(platform::gdi::Dc& dc, const Rect&, GraphicsCanvas* canvas,
                              std::u16string_view filter) {
  for (SkinItem& item : m_items) {
    if (filter == kFilterPressed) {
      if (&item != m_current) continue;
    } else if (!filter.empty() && item.ClassName() != filter) {
      continue;
    }
    item.Paint(dc, &item == m_current, 0, 0, canvas, m_name);
  }
}

// The unsigned subtraction gives the elapsed time even if the tick count wraps. A repeat needs a
// held item, more than kAutoRepeatMs since the last press or repeat, and an IsAutoRepeat override,
// since the base class accepts no names.
int CAdvancedMenu::OnTimer(uint32_t) {
  if (m_pressTimeMs == 0 || m_current == nullptr) return 0;
  const uint32_t now = platform::TickCountMs();
  if (now - m_pressTimeMs <= kAutoRepeatMs || !IsAutoRepeat(m_current->GetName())) return 0;
  ++m_repeatCount;
  ActivateItem(m_current);
  // Restarting the press time makes each further repeat wait another full interval.
  m_pressTimeMs = platform::TickCountMs();
  return 1;
}

// A press inside the list rectangle focuses the list without starting the press timer;
// SetListFocus(true) must follow SetCurrentItem, because a non-null current item clears list
// focus.
int CAdvancedMenu::OnLButtonDown(int32_t x, int32_t y) {
  SetInputMode(kPaintPressedItem);
  Rect list;
  if (GetListRect(&list) && list.Contains(x, y)) {
    SetCurrentItem(HitTest(x, y));
    SetListFocus(true);
    return 1;
  }
  SkinItem* hit = HitTest(x, y);
  SetCurrentItem(hit);
  if (hit == nullptr) return 0;
  m_repeatCount = 0;
  m_pressTimeMs = platform::TickCountMs();
  // Never 0, which means no press.
  if (m_pressTimeMs == 0) m_pressTimeMs = 1;
  SetListFocus(false);
  return 1;
}

// Dragging onto another item makes it current but keeps the original press time, so the timer can
// repeat the new item without a fresh wait.
int CAdvancedMenu::OnMouseMove(uint32_t, int32_t x, int32_t y) {
  SkinItem* hit = HitTest(x, y);
  if (hit != nullptr && hit != m_current) {
    m_repeatCount = 0;
    SetCurrentItem(hit);
    return 1;
  }
  if (hit == nullptr && m_current != nullptr) {
    SetCurrentItem(nullptr);
    return 1;
  }
  return 0;
}

// Activates the item under the release point, which may differ from the pressed one; a release
// over no item returns 0. Zeroing the press time stops auto-repeat.
int CAdvancedMenu::OnLButtonUp(int32_t x, int32_t y) {
  if (GetInputMode() == kPaintPressedItem) SetInputMode(kPaintFull);
  const int result = ActivateItem(HitTest(x, y));
  if (!KeepHighlight()) SetCurrentItem(nullptr);
  m_pressTimeMs = 0;
  return result;
}

SkinItem* CAdvancedMenu::GetCurrentItem(uint32_t) { return m_current; }

// Only a non-null item takes focus away from the list; clearing the current item leaves list focus
// as it was.
void CAdvancedMenu::SetCurrentItem(SkinItem* item) {
  m_current = item;
  if (item != nullptr) SetListFocus(false);
}

// The first item in build order that contains the point wins.
SkinItem* CAdvancedMenu::HitTest(int32_t x, int32_t y) {
  for (SkinItem& item : m_items) {
    if (item.ContainsPoint(x, y)) return &item;
  }
  return nullptr;
}

// History, m_first and the result are kept, so paging, going back and the last result survive a
// rebuild.
void CAdvancedMenu::Clear() {
  m_items.clear();
  m_current = nullptr;
  m_activated = nullptr;
  m_pressTimeMs = 0;
}

int32_t CAdvancedMenu::Build(const Rect& rect, int32_t flags) {
  if (m_document == nullptr || m_document->GetNode() == nullptr) return S_FALSE;
  Clear();
  // An empty build or a zero-size rectangle returns before m_buildRect is stored, so a later
  // Rebuild uses the previous rectangle and flags.
  if (flags & kBuildEmpty) return S_OK;
  if (rect.left == rect.right || rect.top == rect.bottom) return S_OK;
  m_buildRect = rect;
  m_buildFlags = flags;
  // The cursor is saved around SelectNode so the document is left where the caller had it; m_first
  // is passed so a rebuild keeps the page.
  m_document->PushCursor();
  int32_t hr = m_document->SelectNode(u"\\\\menu:name=" + m_name, 0);
  if (hr == S_OK) {
    ReadColors(*m_document);
    hr = LoadItems(rect.left, rect.top, rect.right, rect.bottom, m_first, true);
  }
  m_document->PopCursor();
  return hr;
}

// Only attributes present on the current node override a colour; the rest keep their current
// values, which are not reset between menus.
void CAdvancedMenu::ReadColors(CTinyXMLDocument& doc) {
  struct Entry {
    const char16_t* key;
    platform::gdi::ColorRef MenuColours::*field;
  };
  static constexpr Entry kEntries[] = {
      {u"rgbBG", &MenuColours::rgbBG},           {u"rgbText", &MenuColours::rgbText},
      {u"rgbTypeText", &MenuColours::rgbTypeText}, {u"rgbEditFrame", &MenuColours::rgbEditFrame},
      {u"rgbEditText", &MenuColours::rgbEditText}, {u"rgbMarkBG", &MenuColours::rgbMarkBG},
      {u"rgbMarkFrame", &MenuColours::rgbMarkFrame}, {u"rgbT9BG", &MenuColours::rgbT9BG},
      {u"rgbT9Text", &MenuColours::rgbT9Text},   {u"rgbSeparator", &MenuColours::rgbSeparator}};
  const CPropertyMap& attributes = doc.GetAttributes();
  for (const Entry& e : kEntries) {
    std::u16string value;
    if (attributes.Lookup(e.key, value)) m_colours.*e.field = ParseMenuColour(value);
  }
}

// The last two colours are the 24-bit inverses, for example 0x5FA3FC gives 0xA05C03. The returned
// reference stays valid after later appends because the deque's push_back keeps existing elements
// in place.
SkinItem& CAdvancedMenu::AppendItem(SkinItem item, std::u16string_view className,
                                    int32_t fontSize) {
  const std::u16string name = item.GetName();
  const platform::gdi::ColorRef normal = GetClassColor(name, className);
  const platform::gdi::ColorRef selected = GetSelectedClassColor(name, className);
  item.SetColours(normal, selected, normal ^ 0xFFFFFF, selected ^ 0xFFFFFF, fontSize);
  m_items.push_back(std::move(item));
  return m_items.back();
}

int32_t CAdvancedMenu::LoadItems(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 int32_t first, bool paging) {
  CTinyXMLDocument& doc = *m_document;
  TiXmlNode* menuNode = doc.GetNode();
  int32_t rows = doc.GetIntAttribute(u"rows", 3);
  int32_t cols = doc.GetIntAttribute(u"cols", 2);
  const bool fixed = doc.GetIntAttribute(u"fixed", 0) != 0;
  const int32_t fontSize = doc.GetIntAttribute(u"fontsize", 0);
  const int32_t minWidth = doc.GetIntAttribute(u"minwidth", 0);
  const int32_t minHeight = doc.GetIntAttribute(u"minheight", 0);
  const std::u16string menuLang = doc.GetAttribute(u"lang");
  std::u16string menuClass = doc.GetAttribute(u"class", u"text");
  if (menuClass.empty()) menuClass = u"text";
  const int32_t w = right - left;
  const int32_t h = bottom - top;
  // The default grid is 3 rows by 2 columns; unless "fixed" is set, a box at least as wide as it
  // is tall gets 2 rows by 3 columns.
  if (!fixed && w >= h) std::swap(rows, cols);
  int32_t cellH = rows > 0 ? h / rows : 0;
  // Removes rows until cells are tall enough: h=100 with 3 rows and minheight 40 gives 33 px, then
  // 2 rows give 50 px. If no row count fits, the menu is not built.
  while (minHeight != 0 && rows > 0 && cellH < minHeight) {
    --rows;
    cellH = rows > 0 ? h / rows : 0;
  }
  int32_t cellW = cols > 0 ? w / cols : 0;
  while (minWidth != 0 && cols > 0 && cellW < minWidth) {
    --cols;
    cellW = cols > 0 ? w / cols : 0;
  }
  if (rows <= 0 || cols <= 0) return S_FALSE;

  std::vector<TiXmlElement*> elements;
  if (TiXmlElement* items = menuNode->FirstChildElement("items")) {
    CTinyXMLDocument::FindChildren(items, u"item", &elements);
  }
  const auto count = static_cast<int32_t>(elements.size());
  bool pageButton = false;
  if (paging) {
    const int32_t cells = rows * cols;
    // With 6 cells and 10 items, pageSize is 5 and the bottom-right cell becomes the next-page
    // button.
    if (cells >= count || (m_buildFlags & kBuildNoPaging)) {
      m_pageSize = std::min(count, cells);
    } else {
      m_pageSize = cells - 1;
      pageButton = true;
    }
    // An out-of-range first wraps paging: first 5 plus 5 reaches 10, which is at least 10 items,
    // so it restarts at 0; a negative first also restarts at 0.
    if (first >= count || first < 0) first = 0;
    m_first = first;
  }
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      // Each cell is inset 1 px on every side, leaving a 2 px gap between buttons.
      const Rect cell{left + c * cellW + 1, top + r * cellH + 1, left + (c + 1) * cellW - 1,
                      top + (r + 1) * cellH - 1};
      if (pageButton && r == rows - 1 && c == cols - 1) {
        AppendItem(SkinItem(m_store, cell, m_document, nullptr, kItemNextPage, kButtonNext,
                            kButtonNext, u"", menuClass, u""),
                   menuClass, fontSize);
        continue;
      }
      // Items fill the grid row by row from first; without a page button, items beyond the cell
      // count are not shown.
      const int32_t index = first + r * cols + c;
      // Cells past the page's last item stay empty.
      if (index >= count || (pageButton && index - first >= m_pageSize)) continue;
      TiXmlElement* element = elements[index];
      ElementReader read(doc, element);
      const std::u16string name = read.Text(u"name");
      // An item without a name leaves its cell empty rather than shifting later items into it.
      if (name.empty()) continue;
      std::u16string image = read.Text(u"image", name);
      std::u16string className = read.Text(u"class", menuClass);
      if (className.empty()) className = menuClass;
      const std::u16string lang = read.Text(u"lang", menuLang);
      const int32_t itemFont = read.Int(u"fontsize", fontSize);
      AppendItem(SkinItem(m_store, cell, m_document, element, kItemButton, name, image,
                          GetButtonTip(element, kItemButton), className, lang),
                 className, itemFont);
    }
  }
  return S_OK;
}

// Without a given rectangle, all four of x, y, cx, cy must be present and none may be -1. Values
// from LoadProps override the element's attributes; the base LoadProps returns an empty map.
SkinItem* CAdvancedMenu::LoadControl(TiXmlElement* element, const Rect* given) {
  if (m_document == nullptr || element == nullptr) return nullptr;
  ElementReader read(*m_document, element);
  Rect rect;
  if (given != nullptr) {
    rect = *given;
  } else {
    const int32_t x = read.Int(u"x", -1), y = read.Int(u"y", -1);
    const int32_t cx = read.Int(u"cx", -1), cy = read.Int(u"cy", -1);
    if (x == -1 || y == -1 || cx == -1 || cy == -1) return nullptr;
    rect = Rect{x, y, x + cx, y + cy};
  }
  const std::u16string name = read.Text(u"name");
  const CPropertyMap& props = LoadProps(name);
  const std::u16string image = props.GetRaw(u"image", read.Text(u"image", name));
  std::u16string className = props.GetRaw(u"class", read.Text(u"class"));
  if (className.empty()) className = kClassControl;
  const std::u16string lang = props.GetRaw(u"lang", read.Text(u"lang"));
  const int32_t fontSize = read.Int(u"fontsize", 14);
  return &AppendItem(SkinItem(m_store, rect, m_document, element, kItemButton, name, image,
                              GetButtonTip(element, kItemButton), className, lang),
                     className, fontSize);
}

// Kinds 1 to 3 give fixed button names without reading the element; any other kind reads the
// element's "name".
std::u16string CAdvancedMenu::GetButtonName(TiXmlElement* element, int32_t kind) {
  switch (kind) {
    case 1: return std::u16string(kButtonNext);
    case 2: return std::u16string(kButtonDone);
    case 3: return std::u16string(kButtonBack);
    default:
      if (element == nullptr || m_document == nullptr) return {};
      return ElementReader(*m_document, element).Text(u"name");
  }
}

// Every tip, including the empty one for kind 1, goes through the language manager before it is
// returned.
std::u16string CAdvancedMenu::GetButtonTip(TiXmlElement* element, int32_t kind) {
  std::u16string tip;
  if (kind == 2) tip = u"Ok";
  else if (kind == 3) tip = u"Back";
  else if (kind != 1 && element != nullptr && m_document != nullptr) {
    tip = ElementReader(*m_document, element).Text(u"tip");
  }
  return CLangManager::Instance()->GetText(tip);
}

// Only the control class, compared ignoring case, gets a colour; every other class gets 0.
platform::gdi::ColorRef CAdvancedMenu::GetClassColor(std::u16string_view,
                                                     std::u16string_view className) const {
  return platform::EqualsNoCase(className, kClassControl) ? kControlClassColour : 0;
}

platform::gdi::ColorRef CAdvancedMenu::GetSelectedClassColor(std::u16string_view name,
                                                             std::u16string_view className) const {
  // The qualified call means an override of GetClassColor does not change the selected colour
  // unless GetSelectedClassColor is overridden too.
  return CAdvancedMenu::GetClassColor(name, className);
}

// Returns a member map emptied on each call, so the reference is only good until the next call.
const CPropertyMap& CAdvancedMenu::LoadProps(std::u16string_view) {
  m_props.Clear();
  return m_props;
}

// The current name is pushed before LoadNode runs and stays pushed if LoadNode fails; ActivateItem
// undoes this by resizing the history.
int32_t CAdvancedMenu::Load(const char16_t* name, bool keepHistory) {
  if (name == nullptr) return E_POINTER;
  if (*name == 0) return E_INVALIDARG;
  if (!keepHistory) m_history.clear();
  else if (!m_name.empty()) m_history.push_back(m_name);
  return LoadNode(name);
}

// Unlike Load, an empty name gives S_FALSE here. An unknown name returns E_POINTER and leaves the
// menu as it was. Success only selects the document and returns to page 0; the caller must
// Rebuild.
int32_t CAdvancedMenu::LoadNode(const char16_t* name) {
  if (name == nullptr) return E_POINTER;
  if (*name == 0) return S_FALSE;
  CTinyXMLDocument* doc = CLangManager::Instance()->FindNode(u"menu", name);
  if (doc == nullptr) return E_POINTER;
  m_name = name;
  m_document = doc;
  m_first = 0;
  return S_OK;
}

// Returns 1 when there is nothing to go back to and 0 after going back; the result of LoadNode is
// not checked.
int CAdvancedMenu::Back() {
  if (m_history.empty()) return 1;
  const std::u16string name = m_history.back();
  m_history.pop_back();
  LoadNode(name.c_str());
  Rebuild();
  return 0;
}

void CAdvancedMenu::SetResult(std::u16string_view name, int32_t value) {
  m_resultName = std::u16string(name);
  m_resultValue = value;
}

void CAdvancedMenu::ClearResult() {
  SetActivatedItem(nullptr);
  m_resultName.clear();
  m_resultValue = 0;
}

void CAdvancedMenu::AddButtonHandler(std::u16string_view name, MenuButtonHandler handler) {
  m_handlers[std::u16string(name)] = std::move(handler);
}

SkinItem* CAdvancedMenu::FindItem(std::u16string_view name) {
  for (SkinItem& item : m_items) {
    if (platform::EqualsNoCase(item.GetName(), name)) return &item;
  }
  return nullptr;
}

int CAdvancedMenu::ActivateItemByName(std::u16string_view name) {
  const int result = ActivateItem(FindItem(name));
  if (!KeepHighlight()) SetCurrentItem(nullptr);
  m_pressTimeMs = 0;
  return result;
}

void CAdvancedMenu::FocusFirstItem() {
  if (KeepHighlight() && m_current == nullptr && !m_items.empty()) SetCurrentItem(&m_items.front());
}

// Rounds down to the start of a page, for example pageSize 5 and index 12 give 10; the previous
// value is returned.
int32_t CAdvancedMenu::SetFirstVisible(int32_t index) {
  const int32_t old = m_first;
  m_first = m_pageSize != 0 ? index - index % m_pageSize : index;
  return old;
}

// No bounds check here; LoadItems wraps a first that is too large, or negative after PrevPage,
// back to 0.
int CAdvancedMenu::NextPage() {
  m_first += m_pageSize;
  Rebuild();
  return 1;
}

int CAdvancedMenu::PrevPage() {
  m_first -= m_pageSize;
  Rebuild();
  return 1;
}

int CAdvancedMenu::ActivateCurrent() {
  if (IsListFocused()) return OnEditEnter();
  return ActivateItem(GetCurrentItem(13));
}

// OnKey can take the key first. Focus moves only from a current item, so without KeepHighlight and
// with nothing current the key does nothing. The list rectangle competes with the items'
// rectangles.
int CAdvancedMenu::MoveFocus(uint32_t key) {
  if (OnKey(key) != 0) return 1;
  FocusFirstItem();
  if (m_current == nullptr) return 0;
  std::vector<Rect> candidates;
  for (const SkinItem& item : m_items) candidates.push_back(item.Rect());
  Rect list;
  const bool hasList = GetListRect(&list);
  if (hasList) candidates.push_back(list);
  const Rect focus = hasList && IsListFocused() ? list : m_current->Rect();
  const std::optional<Rect> winner = PickFocusRect(std::move(candidates), focus, key);
  if (!winner) return 0;
  if (hasList && *winner == list) {
    // m_current is cleared directly rather than through SetCurrentItem, which would leave list
    // focus unchanged.
    m_current = nullptr;
    SetListFocus(true);
  } else {
    // The winning rectangle is mapped back to an item by hit-testing its centre.
    SetCurrentItem(HitTest((winner->left + winner->right) / 2, (winner->top + winner->bottom) / 2));
    SetListFocus(false);
  }
  return 1;
}

int CAdvancedMenu::ActivateItem(SkinItem* item) {
  if (item == nullptr) return 0;
  const std::u16string name = item->GetName();
  const int32_t kind = item->GetKind();
  // "MenuBack" is matched ignoring case; Back's 0 for success becomes 1 (menu moved).
  if (platform::EqualsNoCase(name, u"MenuBack") || kind == kItemBack) {
    return Back() == 0 ? 1 : 0;
  }
  if (kind == kItemNextPage) {
    m_first += m_pageSize;
    Rebuild();
    return 1;
  }
  // 2 means the tap ends as a command for the owner, unless a handler overwrites it.
  int result = 2;
  if (kind != kItemCommandOnly && item->Document() != nullptr && item->Element() != nullptr) {
    std::u16string submenu;
    std::u16string nextmenu;
    {
      ElementReader read(*item->Document(), item->Element());
      submenu = read.Text(u"submenu");
      if (submenu.empty()) nextmenu = read.Text(u"nextmenu");
    }
    // A name the skin does not know leaves the menu as it is.
    if (!submenu.empty()) {
      const size_t depth = m_history.size();
      if (Load(submenu.c_str(), true) != S_OK) {
        // Load pushed the current name before failing, so the history is cut back to its earlier
        // depth.
        m_history.resize(depth);
        return 0;
      }
      Rebuild();
      return 1;
    }
    if (!nextmenu.empty()) {
      if (LoadNode(nextmenu.c_str()) != S_OK) return 0;
      Rebuild();
      return 1;
    }
  }
  // Command-only items leave the previous result name in place; the result value is always 0 here.
  if (kind != kItemCommandOnly) SetResult(name, 0);
  SetActivatedItem(item);
  // The repeat count lets a handler tell an auto-repeat from the first press.
  item->SetRepeatCount(m_repeatCount);
  // Handlers are found by exact, case-sensitive name, while FindItem ignores case.
  if (auto handler = m_handlers.find(name); handler != m_handlers.end()) {
    handler->second(*this, item, result);
  } else {
    OnDefaultCommand(item, result);
  }
  // FocusFirstItem only acts when no item is current, so an item still current after the command
  // keeps its highlight.
  if (KeepHighlight()) FocusFirstItem();
  return result;
}

}  // namespace toolkit
