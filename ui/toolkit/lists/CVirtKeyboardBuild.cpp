// CVirtKeyboard's layout: the list above the keyboard, the symbols page beside the keys, the
// column of extra buttons at the list's right edge, and the collapsed form in which the letter
// keys give way to the list and one "kbd" button stands for the control buttons.
#include <algorithm>
#include <cmath>

#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {

using platform::gdi::Rect;

namespace {
// A line of a two-line row, as a share of a one-line row.
constexpr double kTwoLineShare = 0.62;

// Rows a screen holds: the basis of the row height.
int32_t RowsPerScreen() {
  const int32_t width = shellbase::GetScreenWidth();
  const int32_t height = shellbase::GetScreenHeight();
  if (width < height) return std::max(10, height / 50);
  return std::max(10, static_cast<int32_t>(height * 0.028));
}

// Control buttons that stay in the strip while the keyboard is collapsed.
bool StaysWhenCollapsed(std::u16string_view name) {
  for (const char16_t* kept : {u"Button1", u"Button_Done", u"StdButtonClose", u"StdButtonNext"}) {
    if (platform::EqualsNoCase(name, kept)) return true;
  }
  return false;
}

bool IsScrollButton(std::u16string_view name) {
  return platform::EqualsNoCase(name, u"ScrollUp") || platform::EqualsNoCase(name, u"ScrollDown");
}

}  // namespace

int32_t CVirtKeyboard::Build(const Rect& rect, int32_t flags) {
  if (m_keysHidden) flags |= kBuildEmpty;
  m_buildArgsRect = rect;
  m_buildArgsFlags = flags;
  const int32_t width = rect.Width();
  const int32_t height = rect.bottom - rect.top;
  const int32_t strip = ControlStripHeight();
  const bool noKeyboard = (flags & kBuildEmpty) != 0;
  const int32_t listBottom =
      noKeyboard || m_collapsed ? height - strip : static_cast<int32_t>(std::lround(0.4 * height));
  const int32_t caption = m_prompt.empty() ? 0 : (width < height ? height / 15 : height / 10);

  const Rect keyArea{rect.left, rect.top + listBottom + 1, rect.right, rect.bottom};
  const int32_t result = CAdvancedMenuEx::Build(keyArea, flags);
  if ((flags & kBuildSymbols) != 0 && !noKeyboard && !m_collapsed) BuildSymbols(keyArea);

  m_listRect = {0, caption, static_cast<int32_t>(std::lround(0.833 * width)) - 4, listBottom};
  m_rowsRect = {0, caption, width - 4, listBottom};

  const int32_t screenW = shellbase::GetScreenWidth();
  const int32_t screenH = shellbase::GetScreenHeight();
  const int32_t rowsPerScreen = RowsPerScreen();
  const int32_t byScreen = screenW < screenH ? screenH / rowsPerScreen
                                             : static_cast<int32_t>(screenH * 1.4 / rowsPerScreen);
  const int32_t byControl = width < height ? height / rowsPerScreen
                                           : static_cast<int32_t>(height * 1.4 / rowsPerScreen);
  // A short control must not give rows of no height.
  const int32_t listHeight = std::max(1, listBottom - caption);
  int32_t rowHeight = std::max(1, std::min(byScreen, byControl));
  const int32_t rows = listHeight / rowHeight;
  rowHeight = std::max(1, rows >= 3 ? listHeight / rows : listHeight / 3);
  // Two lines a row, each somewhat smaller than a one-line row, so that a row holds about a
  // sentence and a page still several rows.
  const int32_t lineHeight =
      m_twoLineRows ? std::max(1, static_cast<int32_t>(rowHeight * kTwoLineShare)) : rowHeight;
  if (m_twoLineRows) rowHeight = std::min(2 * lineHeight, listHeight);
  m_rowHeight = rowHeight;
  // Outside T9 one line's band above the rows is the edit line.
  m_rowsRect.top = m_t9 ? caption : caption + lineHeight - 1;
  SetRowsPerPage((listBottom - m_rowsRect.top) / rowHeight);

  BuildExtraButtons(width, height, caption, listBottom);

  SetDialogRect({m_rowsRect.left, m_rowsRect.top + 1, m_rowsRect.right + 4, listBottom});
  if (!m_collapsed) {
    SetKeyboardRect(noKeyboard ? Rect{}
                               : Rect{rect.left, rect.top + listBottom + 1, rect.right,
                                      rect.bottom - strip});
  }
  SelectNext();
  SelectPrev();
  if (m_collapsible && m_collapsed) GatherControls();
  return result;
}

void CVirtKeyboard::BuildSymbols(const Rect& keyArea) {
  // The keys keep the left two thirds of their area and the symbols take the right third.
  const int32_t width = keyArea.Width();
  if (width <= 0) return;
  const int32_t split = keyArea.left + SkinRoundToInt(width * 2.0 / 3.0);
  const int32_t keysBottom =
      keyArea.bottom - (ControlButtonNames().empty() ? 0 : ControlStripHeight());
  for (SkinItem& item : MutableItems()) {
    if (IsControlButton(&item)) continue;
    Rect r = item.Rect();
    r.left = keyArea.left + (r.left - keyArea.left) * (split - keyArea.left) / width;
    r.right = keyArea.left + (r.right - keyArea.left) * (split - keyArea.left) / width;
    item.SetRect(r);
  }
  const std::u16string name =
      shellbase::IsQwertyKeyboard() ? u"symbols_qwerty" : u"symbols";
  CTinyXMLDocument* doc = CLangManager::Instance()->FindNode(u"menu", name);
  if (doc == nullptr) return;
  doc->PushCursor();
  if (doc->SelectNode(u"\\\\menu:name=" + name, 0) == S_OK) {
    CTinyXMLDocument* own = m_document;
    m_document = doc;  // the page's keys belong to its document
    LoadItems(split, keyArea.top, keyArea.right, keysBottom, 0, false);
    m_document = own;
  }
  doc->PopCursor();
}

std::vector<Rect> PlaceExtraButtons(const std::vector<ExtraButtonSlot>& slots, int32_t width,
                                    int32_t height, int32_t caption, int32_t listBottom) {
  const int32_t right = width - 2;
  const int32_t left = right - SkinRoundToInt(0.166 * width);
  const auto place = [&](double step, bool byShownOrder) {
    std::vector<Rect> rects;
    for (size_t k = 0; k < slots.size(); ++k) {
      if (slots[k].atBottom) {
        rects.push_back({left, SkinRoundToInt(listBottom - step), right, listBottom});
        continue;
      }
      const double position = byShownOrder ? static_cast<double>(k) : slots[k].index;
      const int32_t top = caption + SkinRoundToInt(position * step);
      rects.push_back({left, top, right, SkinRoundToInt(top + step)});
    }
    return rects;
  };
  // The column's own step, as long as every button stays beside the list and clear of the
  // bottom one; else the buttons close up and share the list's height, so that none covers
  // another or the keys below the list.
  const std::vector<Rect> column = place((height - 5) * 2.0 / 15.0, false);
  int32_t floor = listBottom;
  for (size_t k = 0; k < slots.size(); ++k) {
    if (slots[k].atBottom) floor = std::min(floor, column[k].top);
  }
  bool fits = true;
  for (size_t k = 0; k < slots.size(); ++k) {
    if (!slots[k].atBottom && column[k].bottom > floor) fits = false;
  }
  if (fits || slots.empty()) return column;
  const double shared = static_cast<double>(listBottom - caption) / static_cast<double>(slots.size());
  return place(std::min((height - 5) * 2.0 / 15.0, shared), true);
}

void CVirtKeyboard::BuildExtraButtons(int32_t width, int32_t height, int32_t caption,
                                      int32_t listBottom) {
  if (m_document == nullptr) return;
  CTinyXMLDocument* menuDoc = m_document;
  menuDoc->PushCursor();
  TiXmlElement* set = nullptr;
  CTinyXMLDocument* setDoc = menuDoc;
  SharedButtonSet shared;
  if (menuDoc->SelectNode(u"\\\\menu:name=" + m_name, 0) == S_OK && menuDoc->GetNode() != nullptr) {
    set = menuDoc->GetNode()->FirstChildElement("extrabuttons");
  }
  if (set != nullptr) {
    menuDoc->SetCursor(set);
    const std::u16string ref = menuDoc->GetAttribute(u"ref");
    if (!ref.empty()) {
      shared = OpenSharedButtonSet(u"extrabuttons", ref);
      if (shared.set != nullptr) {
        set = shared.set;
        setDoc = shared.document;
      }
    }
  }
  std::vector<TiXmlElement*> elements;
  if (set != nullptr) CTinyXMLDocument::FindChildren(set, u"item", &elements);
  const bool scrolls = NeedsScroll();
  std::vector<ExtraButtonSlot> slots;
  for (size_t i = 0; i < elements.size(); ++i) {
    setDoc->SetCursor(elements[i]);
    const std::u16string name = setDoc->GetAttribute(u"name");
    if (IsScrollButton(name) && !scrolls) continue;
    slots.push_back({static_cast<int32_t>(i), platform::EqualsNoCase(name, u"ScrollDown")});
  }
  const std::vector<Rect> rects = PlaceExtraButtons(slots, width, height, caption, listBottom);
  m_document = setDoc;  // LoadControl reads the elements through their own document
  for (size_t k = 0; k < slots.size(); ++k) {
    Rect r = rects[k];
    if (SkinItem* item = LoadControl(elements[static_cast<size_t>(slots[k].index)], &r)) {
      item->SetClassName(kClassExtra);
    }
  }
  m_document = menuDoc;
  if (shared.document != nullptr) shared.document->PopCursor();
  menuDoc->PopCursor();
}

void CVirtKeyboard::GatherControls() {
  m_hiddenControls.clear();
  Rect bounds;
  bool any = false;
  std::deque<SkinItem>& items = MutableItems();
  for (auto it = items.begin(); it != items.end();) {
    const std::u16string name = it->GetName();
    if (name == kButtonKbd || !platform::EqualsNoCase(it->ClassName(), kClassControl) ||
        StaysWhenCollapsed(name)) {
      ++it;
      continue;
    }
    const Rect r = it->Rect();
    if (!r.IsEmpty()) {
      bounds = any ? Rect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)}
                   : r;
      any = true;
    }
    m_hiddenControls.push_back(*it);
    it = items.erase(it);
  }
  // Pointers into the items went with the erased ones.
  m_current = nullptr;
  m_activated = nullptr;
  if (!items.empty() && items.back().GetName() == kButtonKbd) {
    if (any) items.back().SetRect(bounds);
    return;
  }
  if (!any) return;
  AppendItem(SkinItem(m_store, bounds, nullptr, nullptr, kItemCommandOnly, kButtonKbd, kButtonKbd,
                      u"", kClassControl, u""),
             kClassControl, 0);
}

void CVirtKeyboard::Collapse() {
  if (!m_collapsible || m_collapsed) return;
  m_collapsed = true;
  Rebuild();
}

void CVirtKeyboard::Expand() {
  if (!m_collapsed) return;
  const int32_t firstRow = m_firstRow;
  const int32_t item = m_selectedItem;
  const int32_t position = m_selectedPos;
  m_collapsed = false;
  // The build makes a full strip again, so the hidden buttons are not needed any more.
  m_hiddenControls.clear();
  Rebuild();
  m_firstRow = firstRow;
  SetSelection(item, position);
  SetInputMode(kPaintKeyboardUp);
}

bool CVirtKeyboard::IsHiddenKey(const SkinItem& item) const {
  return m_collapsed && platform::EqualsNoCase(item.ClassName(), kClassText);
}

SkinItem* CVirtKeyboard::HitTest(int32_t x, int32_t y) {
  // The extra buttons are drawn over the keys they overlap, so they take the tap first.
  SkinItem* key = nullptr;
  for (SkinItem& item : MutableItems()) {
    if (IsHiddenKey(item) || !item.ContainsPoint(x, y)) continue;
    if (platform::EqualsNoCase(item.ClassName(), kClassExtra)) return &item;
    if (key == nullptr) key = &item;
  }
  return key;
}

int CVirtKeyboard::ActivateItem(SkinItem* item) {
  if (item != nullptr && IsHiddenKey(*item)) return 0;
  return CAdvancedMenuEx::ActivateItem(item);
}

}  // namespace toolkit
