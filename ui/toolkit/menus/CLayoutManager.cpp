/*
 * Builds named table layouts from the language manager's layout documents into CLayoutItem objects
 * and keeps them in a process-wide cache keyed by name. Build resets the item to a rectangle at
 * 0,0 of the requested size, selects the layout element and lets TableBuilder walk its table, rows
 * and cells, appending each cell's absolute rectangle in paint order. Load builds a name only
 * once; Find reads the cache. A stored screen rectangle lets HasOrientationChanged compare the
 * current screen's orientation with the one the layouts were built for.
 */
#include "ui/toolkit/menus/CLayoutManager.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/text/jTextNumbers.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/SkinUiState.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace toolkit {
namespace {

using platform::gdi::Rect;

// The transparent comparator lets Find and Load look names up by string view without building a
// string.
struct LayoutCache {
  std::map<std::u16string, std::unique_ptr<CLayoutItem>, std::less<>> layouts;
  std::optional<Rect> builtScreen;
};

LayoutCache& Cache() {
  // Never destroyed: a skin torn down at exit still empties it (see CLangManager::Instance).
  static LayoutCache& cache = *new LayoutCache;
  return cache;
}

// The size attribute of the cursor element; nullopt when it is missing.
std::optional<std::u16string> SizeAttribute(CTinyXMLDocument& doc, std::u16string_view key) {
  std::u16string value;
  if (!doc.GetAttributes().Lookup(key, value)) return std::nullopt;
  return value;
}

class TableBuilder {
 public:
  TableBuilder(CTinyXMLDocument& doc, CLayoutItem& item) : m_doc(doc), m_item(item) {}

  // The table at the cursor, into r; the cursor is left on the table.
  int32_t Build(TiXmlElement* table, const Rect& r) {
    m_doc.SetCursor(table);
    // Starts with no extent at r's top-left corner; percentages are taken of r's width and height.
    Rect t{r.left, r.top, r.left, r.top};
    // A table without a size has no extent in that direction.
    if (auto w = SizeAttribute(m_doc, u"width")) {
      if (int32_t s = 0, hr = CLayoutManager::ParseSize(*w, r.Width(), &s); hr != S_OK) return hr;
      else t.right = r.left + s;
    }
    if (auto h = SizeAttribute(m_doc, u"height")) {
      if (int32_t s = 0, hr = CLayoutManager::ParseSize(*h, r.Height(), &s); hr != S_OK) return hr;
      else t.bottom = r.top + s;
    }
    // The table's own cell goes in before its rows, so it paints underneath them.
    m_item.AppendCell(m_doc.GetAttributes(), t);

    // A first pass reads and checks every row height before any row is built, because BuildRow
    // moves the document cursor to the cells.
    std::vector<TiXmlElement*> rows;
    CTinyXMLDocument::FindChildren(table, u"tr", &rows);
    std::vector<std::u16string> heights;
    int32_t rest = t.Height();
    for (TiXmlElement* row : rows) {
      m_doc.SetCursor(row);
      auto h = SizeAttribute(m_doc, u"height");
      if (!h) return E_INVALIDARG;
      int32_t px = 0;
      if (const int32_t hr = CLayoutManager::ParseSize(*h, t.Height(), &px); hr != S_OK) return hr;
      // Pixel heights are taken from rest; percentage rows later share what is left, e.g. table
      // 200 with rows "50", "50%", "50%" gives rest 150 and heights 50, 75, 75.
      if (h->back() != u'%') rest -= px;
      heights.push_back(std::move(*h));
    }
    int32_t y = t.top;
    for (size_t i = 0; i < rows.size(); ++i) {
      int32_t height = 0;
      // The result is not checked, because the first pass already parsed this text successfully.
      CLayoutManager::ParseSize(heights[i], rest, &height);
      const Rect rowRect{t.left, y, t.right, y + height};
      y += height;
      if (const int32_t hr = BuildRow(rows[i], rowRect); hr != S_OK) return hr;
    }
    return S_OK;
  }

 private:
  int32_t BuildRow(TiXmlElement* row, const Rect& r) {
    std::vector<TiXmlElement*> cells;
    CTinyXMLDocument::FindChildren(row, u"td", &cells);
    // Widths, including percentages, are measured against the whole row width, and cells are
    // placed left to right from the row's left edge.
    const int32_t full = r.Width();
    int32_t x = r.left;
    for (TiXmlElement* td : cells) {
      m_doc.SetCursor(td);
      auto w = SizeAttribute(m_doc, u"width");
      if (!w) return E_INVALIDARG;
      int32_t width = 0;
      if (const int32_t hr = CLayoutManager::ParseSize(*w, full, &width); hr != S_OK) return hr;
      width = std::min(width, full);
      const Rect cell{x, r.top, x + width, r.bottom};
      x += width;
      // Each cell is appended before its nested table, so nested cells follow and paint over it;
      // only the first nested table of a cell is built.
      m_item.AppendCell(m_doc.GetAttributes(), cell);
      if (TiXmlElement* nested = td->FirstChildElement("table")) {
        if (const int32_t hr = Build(nested, cell); hr != S_OK) return hr;
      }
    }
    return S_OK;
  }

  CTinyXMLDocument& m_doc;
  CLayoutItem& m_item;
};

}  // namespace

// Any text after the digits is ignored except a final "%", so "12px" gives 12 and "abc" gives 0
// with S_OK; "25%" of extent 320 gives 80.
int32_t CLayoutManager::ParseSize(std::u16string_view text, int32_t extent, int32_t* size) {
  *size = 0;
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::u16string_view trimmed = text.substr(begin, end - begin);
  if (trimmed.empty()) return E_INVALIDARG;
  size_t i = 0;
  bool negative = false;
  if (trimmed[0] == u'-' || trimmed[0] == u'+') {
    negative = trimmed[0] == u'-';
    ++i;
  }
  int64_t value = 0;
  // Sizes are screen pixels; a longer number is cut before it can overflow.
  for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i) {
    // The cap keeps value times ten far inside int64 range however many digits follow.
    value = std::min<int64_t>(value * 10 + (trimmed[i] - u'0'), 1'000'000'000);
  }
  if (negative) value = -value;
  if (trimmed.back() == u'%') {
    *size = SkinRoundToInt(static_cast<double>(value) * 0.01 * extent);
  } else {
    *size = static_cast<int32_t>(value);
  }
  return S_OK;
}

int32_t CLayoutManager::Build(CLayoutItem& item, std::u16string_view name, int32_t left,
                              int32_t top, int32_t right, int32_t bottom) {
  // Only the size of left, top, right and bottom is kept; the layout's coordinates start at 0,0.
  item.Reset(name, Rect{0, 0, right - left, bottom - top});
  CLangManager* lang = CLangManager::Instance();
  CTinyXMLDocument* doc = lang != nullptr ? lang->FindNode(u"layout", name) : nullptr;
  if (doc == nullptr) return E_POINTER;
  doc->PushCursor();
  int32_t hr = doc->SelectNode(u"\\\\layout:name=" + std::u16string(name), 0);
  if (hr == S_OK) {
    if (TiXmlNode* node = doc->GetNode(); node != nullptr) {
      // Without a table element hr stays S_OK and the item keeps no cells.
      if (TiXmlElement* table = node->FirstChildElement("table")) {
        hr = TableBuilder(*doc, item).Build(table, item.GetRect());
      }
    }
  }
  // The cursor is restored on every path, including a failed selection or build.
  doc->PopCursor();
  return hr;
}

int CLayoutManager::Load(std::u16string_view name, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  LayoutCache& cache = Cache();
  // Only ClearLayoutCache removes an entry, so a cached name is not rebuilt at another size until
  // then.
  if (cache.layouts.find(name) != cache.layouts.end()) return 1;
  auto item = std::make_unique<CLayoutItem>();
  // The item goes into the cache only after a successful build, so a partly built item is
  // discarded.
  if (Build(*item, name, left, top, right, bottom) != S_OK) return 0;
  cache.layouts.emplace(std::u16string(name), std::move(item));
  return 1;
}

CLayoutItem* CLayoutManager::Find(std::u16string_view name) {
  LayoutCache& cache = Cache();
  auto it = cache.layouts.find(name);
  return it != cache.layouts.end() ? it->second.get() : nullptr;
}

void ClearLayoutCache() { Cache().layouts.clear(); }

void SetBuiltScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Cache().builtScreen = Rect{left, top, right, bottom};
}

int HasOrientationChanged() {
  const std::optional<Rect>& built = Cache().builtScreen;
  if (!built) return 0;
  // A square screen counts as portrait, both now and for the stored rectangle.
  const bool portraitNow = shellbase::GetScreenHeight() >= shellbase::GetScreenWidth();
  const bool portraitThen = built->Height() >= built->Width();
  return portraitNow != portraitThen ? 1 : 0;
}

}  // namespace toolkit
