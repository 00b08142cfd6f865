// The address index: the searchable catalogue behind the screens that find a destination. For
// the current map it knows every kind of named object of the current chart (its type words, the
// street word among them), every named object of each kind, the content text files the map
// brings along and the point list the bookmarks screen shows; on request it turns categories of
// them into items of its search engine, one group per category, gathered again in "total".
//
// Ownership: every name of the base chart the index lists is copied into the index's arena,
// emptied by a full rebuild, so items stay readable after the chart under them is released and
// loaded again (power resume, the map pass). Names of the name charts, which are the index's own
// and released only by a rebuild after the engine and the maps were emptied, are held where they
// lie. Type-word keys and inner-map keys point into the arena or those charts as well. The global
// instance (GetContentEnumerator) lives for the whole run and serves the skin toolkit's
// content-index entry points; the bookmarks screen may make short-lived private instances.
// User-interface thread only.
//
// Where it reads the shell: the context, the search centre and the current map come from a
// CContentSource, by default the shell's (shellbase::GetMapContext and friends); tests install
// their own. The interface code page, the bookmarks screen's list and its sort flag are
// shellbase's.
//
// Name charts: a map may list, besides its base chart, name charts ("#names" in the catalog) that
// hold more of its named objects. A full rebuild reads them into charts of the index's own (not
// drawn, kept while the map set and its name-chart entries stay the same, so that a rebuild of
// the same map does not read them again) and lists their objects with the base chart's; an
// object's feature index carries its chart's slot (jNameChartKey.h), 0 for the base chart, so
// that ChartOf finds the chart again. A map without name charts lists plain feature indices.
//
// Refresh: 1 rebuilds the type words and categories and empties the engine; 2 lists the street
// category and 4 every other one, each half once until the next rebuild; 6 after a rebuild
// empties the engine first. A request lists only the halves not yet listed, so "addr" (2) and
// then "all" (6) lists the objects too. A request made before any rebuild, or after the current
// map set changed (or got its chart) since the last one, rebuilds first.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry/jGeoPoint.h"
#include "ui/screens/address/NameArena.h"
#include "ui/screens/address/TypeNameMap.h"
#include "ui/toolkit/search/SEngine.h"

class jChart;
class jChartNames;
class jChartSet;
class jContext;
struct jMapInfo;
struct jPointNode;

namespace screens {

// What the index reads of the shell.
class CContentSource {
 public:
  virtual ~CContentSource() = default;
  // The engine context, or null.
  virtual jContext* Context();
  // The search centre (radians): the GPS position with a fix, else the view's middle.
  virtual bool SearchCentre(jGeoPoint& centre);
};
// A context and a search centre given outright, for the tools and tests that run the index
// without the shell.
class CFixedContentSource final : public CContentSource {
 public:
  jContext* Context() override { return context; }
  bool SearchCentre(jGeoPoint& point) override {
    point = centre;
    return true;
  }
  jContext* context = nullptr;
  jGeoPoint centre;
};
// Null restores the shell's source.
void SetContentSource(CContentSource* source);
CContentSource& ContentSource();
// Installs a source for its lifetime.
class ContentSourceScope {
 public:
  explicit ContentSourceScope(CContentSource* source) { SetContentSource(source); }
  ~ContentSourceScope() { SetContentSource(nullptr); }
  ContentSourceScope(const ContentSourceScope&) = delete;
  ContentSourceScope& operator=(const ContentSourceScope&) = delete;
};

inline constexpr char16_t kTotalGroup[] = u"total";
// Names, labels and content texts are cut to this many characters.
inline constexpr size_t kMaxNameChars = 256;
// A typed radius above this is this (metres).
inline constexpr double kMaxSearchRadiusM = 20000000.0;

// Refresh flags.
inline constexpr uint32_t kRefreshRebuild = 1;
inline constexpr uint32_t kRefreshStreets = 2;
inline constexpr uint32_t kRefreshOthers = 4;
inline constexpr uint32_t kRefreshAll = 6;

// "улица" under code page 1251, else "street".
std::u16string_view GetStreetWord();
// "проспект" under code page 1251, else "avenue".
std::u16string_view GetAvenueWord();
// "<закладки>" under code page 1251, else "<bookmarks>".
std::u16string GetBookmarksCategoryName();

using TypeCallback = int (*)(std::u16string_view name, int32_t contentNumber, void* context);
using ItemCallback = int (*)(std::u16string_view category, std::u16string_view text, int32_t index,
                             void* data, void* owner, bool byReference);

class CContentEnumerator {
 public:
  using NameMap = TypeNameMap;

  // Both out of line: the name charts' type is not complete here.
  CContentEnumerator();
  ~CContentEnumerator();
  CContentEnumerator(const CContentEnumerator&) = delete;
  CContentEnumerator& operator=(const CContentEnumerator&) = delete;

  // 1, always.
  int Refresh(uint32_t flags);

  int32_t GetDistance() const { return m_distanceM; }
  void SetDistance(int32_t metres) { m_distanceM = metres; }
  const std::map<std::u16string, int32_t, std::less<>>& GetCategoryMap() const {
    return m_categories;
  }
  toolkit::CSearchEngine& GetEngine() { return m_engine; }
  // The current map set's base chart, or null.
  jChart* GetCurrentChart() const;
  // The chart of an object's feature index as the index lists it (its slot: the base chart or
  // a name chart of the last rebuild), or null; the feature in that chart is
  // NameChartFeature(key).
  // A name chart is loaded whole at the first call that asks for one of its objects (the index
  // itself reads only its names); null when it cannot be loaded, or its entry is no longer the
  // one the names were read from.
  jChart* ChartOf(int32_t key) const;
  // Name charts the last rebuild read (those that could not be read count too, without names).
  size_t NameChartCount() const { return m_nameNames.size(); }
  uint32_t DoneFlags() const { return m_done; }

  // Fills the type-word map and reports every category; 1 when a current map set exists.
  int BuildTypeHash(TypeCallback typeCallback, ItemCallback itemCallback, void* context);
  void RebuildTypeHash();
  void EnumerateCategories(uint32_t flags);
  // Hands every item of the category to itemCallback; 1 done, 0 failed.
  int Enumerate(std::u16string_view category, int32_t contentNumber, ItemCallback itemCallback,
                void* context);

  // The new item's number; the item is grouped but not indexed. A text held by reference must
  // be zero-ended and outlive the item (the index's own arena copies are).
  int32_t InsertItem(std::u16string_view category, std::u16string_view text, int32_t index,
                     void* data, bool byReference);
  // Adds one item and indexes it at once.
  void AddItem(std::u16string_view category, std::u16string_view text, int32_t index, void* data);
  void RemoveItem(std::u16string_view category, std::u16string_view text);
  // Drops every item whose user data is data from every group and forgets the data, so that no
  // search reaches a point that is about to be freed or was renamed.
  void RemoveItemsOf(const void* data);

  const NameMap* TypeNames(std::u16string_view typeWord) const;
  bool IsStreetWord(std::u16string_view word) const { return m_streetWords.count(word) != 0; }
  // Heap bytes of the arena, the maps and the engine, roughly.
  size_t MemoryBytes() const;

  static int EnumCategoryCallback(std::u16string_view name, int32_t contentNumber, void* context);
  static int EnumItemCallback(std::u16string_view category, std::u16string_view text,
                              int32_t index, void* data, void* owner, bool byReference);

 private:
  struct Window;
  int EnumerateBookmarks(std::u16string_view category, const Window* window,
                         ItemCallback itemCallback, void* context);
  int EnumerateContent(std::u16string_view category, int32_t contentNumber, const Window* window,
                       ItemCallback itemCallback, void* context);
  int EnumerateObjects(std::u16string_view category, const Window* window,
                       ItemCallback itemCallback, void* context);
  std::u16string_view Keep(std::u16string_view text) { return m_arena.Copy(text); }
  // InsertItem into a group whose key (the engine's own copy of its name) is known.
  int32_t InsertInto(toolkit::CSearchEngine& engine, toolkit::SearchGroup& group,
                     const char16_t* key, std::u16string_view text, int32_t index, void* data,
                     bool byReference);
  // What StageCallback gathers: the items of every category enumerated at once.
  struct Staging;
  static int StageCallback(std::u16string_view category, std::u16string_view text, int32_t index,
                           void* data, void* owner, bool byReference);
  // The map set a rebuild described, and whether it had a chart then.
  struct BuiltFor {
    const jChartSet* mapSet = nullptr;
    bool withChart = false;
    bool operator==(const BuiltFor&) const = default;
  };
  BuiltFor CurrentBuild() const;
  // Reads the current map set's name charts, after releasing those of the last rebuild, unless
  // they are of the same map set and the same archive entries.
  void LoadNameCharts();
  void ReleaseNameCharts(bool removeMarks);
  // Name chart slot (from 1) loaded whole, or null (see ChartOf).
  jChart* NameChart(size_t slot) const;

  std::unordered_map<std::u16string_view, NameMap> m_typeWords;
  std::unordered_map<std::u16string_view, int32_t> m_streetWords;
  int32_t m_distanceM = 0;
  toolkit::CSearchEngine m_engine;
  toolkit::CSearchEngine* m_current = nullptr;
  std::map<std::u16string, int32_t, std::less<>> m_categories;
  uint32_t m_done = 0;
  NameArena m_arena;
  BuiltFor m_builtFor;
  // Slot n's names are m_nameNames[n - 1], null for a chart that could not be read; the items
  // hold its texts. The whole chart is m_nameCharts[n - 1] once an object of it was asked for.
  std::vector<std::unique_ptr<jChartNames>> m_nameNames;
  mutable std::vector<std::unique_ptr<jChart>> m_nameCharts;
  mutable std::vector<bool> m_nameChartTried;
  // What the name charts were read from: the map set and each entry's name and stored header.
  struct NameChartStamp {
    std::string name;
    uint32_t crc = 0;
    uint64_t bytes = 0;
    uint32_t dosDateTime = 0;
    bool operator==(const NameChartStamp&) const = default;
  };
  const jChartSet* m_nameChartsOf = nullptr;
  std::vector<NameChartStamp> m_nameChartStamps;
};

// The global index; registers it as the toolkit's content-index hook on first use.
CContentEnumerator& GetContentEnumerator();

// ---- Content text files ----

// 0: a comment, a blank line or no bar; 1: a name only; 3: a name and both coordinates; 4: and
// a number n. Cuts line at its bars (the name ends at the first).
int ParseContentLine(char* line, double& first, double& second, int32_t& n);
// What ParseContentLine returns, the line cut the same, without reading the numbers.
int CutContentLine(char* line);
// The title under which a map brings along its points of interest, written by the map tools.
inline constexpr char16_t kPointsOfInterestTitle[] = u"Points of interest";
// The category of a content record: the map's built-in points of interest are named in the
// interface's language, any other record as the map titles it (decoded, cut).
std::u16string ContentCategoryName(const jMapInfo& record);
// A zero-ended copy of the archive entry (engine heap; the caller frees it with jFree), or null.
char* ReadArchiveText(void* archive, const char* entryName);
// The data line lineNumber (from 1) of the content file at path ("*entry" in the current map's
// archive): its text (at most 255 bytes), n, and its point in radians in both points. 1 or 0.
int GetContentPoint(int32_t lineNumber, const char* path, char* lineOut, int32_t& n,
                    jGeoPoint& pointA, jGeoPoint& pointB);
// One content line as a found point (asFound) or a mark; 1 when a point was made. The box is
// widened by the line's degrees (first, second).
int AddContentPoint(char* line, const jMapInfo& record, jGeoPoint& minPoint, jGeoPoint& maxPoint,
                    bool asFound);
// Places the data lines of the content file with contentId (-1: by name) as found points; the
// number of data lines handed over.
int LoadContentPoints(int32_t contentId, std::u16string_view name);

}  // namespace screens
