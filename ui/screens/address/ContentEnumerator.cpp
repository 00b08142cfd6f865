// The address index's lifetime, type-word walk, refresh and item adding (ContentEnumerate.cpp
// enumerates one category; ContentFiles.cpp reads content text files).
#include "ui/screens/address/ContentEnumerator.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/jContext.h"
#include "engine/gps/context/jGPSContext.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartKeys.h"
#include "engine/map/chart/jChartNames.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "engine/map/jArchive.h"
#include "engine/map/jInStream.h"
#include "engine/map/jMapTableOps.h"
#include "engine/map/jNameChartKey.h"
#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/address/StreetGeometry.h"
#include "ui/toolkit/search/ContentIndexHook.h"
#include "ui/screens/address/ListedName.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/TimingLog.h"
#include "ui/toolkit/search/WordList.h"

namespace screens {

namespace {

constexpr uint16_t kRussianCodePage = 1251;
constexpr double kInnerMapBucketsPerFeature = 1.2;
constexpr int kHitsOfAnObject = 3;
// Type-word texts whose type is remembered by text index during the type-word walk.
constexpr size_t kMaxKnownTypeTexts = 64;
// How many names ahead the type-word walk fetches a name's map slot.
constexpr size_t kNamesAhead = 8;
// How many features ahead the walk fetches their lists and list entries, and then what those
// lead to.
constexpr uint32_t kListsAhead = 16;
constexpr uint32_t kEntriesAhead = 8;

// What the type-word walk reads of a chart, from the base chart's own tables ...
struct WalkedChart {
  const jChart& chart;

  uint32_t FeatureCount() const { return chart.FeatureCount(); }
  // 0 for none or a reference past the list table.
  uint32_t ListRef(uint32_t index) const {
    const jFeature* feature = chart.Feature(index);
    const uint32_t listRef = feature != nullptr ? feature->ListRef() : 0;
    return listRef <= chart.AttrListCount() ? listRef : 0;
  }
  uint32_t AttrListCount() const { return chart.AttrListCount(); }
  const void* ListAddress(uint32_t list) const { return chart.AttrList(list); }
  const jAttribute* Attributes(uint32_t list, uint32_t& count) const {
    const jAttrList* attrList = chart.AttrList(list);
    const jAttribute* first = attrList != nullptr ? attrList->Entries(chart) : nullptr;
    count = first != nullptr ? attrList->Count() : 0;
    return first;
  }
  const char16_t* TextSection() const { return chart.TextSection(); }
  uint32_t TextCount() const { return chart.TextCount(); }
  const char16_t* TextValue(const jAttribute& attribute) const {
    return attribute.TextValue(chart);
  }
};

// ... or from the names read of a name chart.
struct WalkedNames {
  const jChartNames* names;

  uint32_t FeatureCount() const { return names->FeatureCount(); }
  uint32_t ListRef(uint32_t index) const { return names->ListRef(index); }
  uint32_t AttrListCount() const { return names->AttrListCount(); }
  const void* ListAddress(uint32_t list) const { return names->ListAddress(list); }
  const jAttribute* Attributes(uint32_t list, uint32_t& count) const {
    return names->Attributes(list, count);
  }
  const char16_t* TextSection() const { return names->TextSection(); }
  uint32_t TextCount() const { return names->TextCount(); }
  const char16_t* TextValue(const jAttribute& attribute) const {
    return names->TextValue(attribute);
  }
};

CContentSource g_shellSource;
CContentSource* g_source = nullptr;

void Checkpoint(std::u16string_view text) { toolkit::CTimingLog::Instance()->Add(text); }

void EnumedCheckpoint(std::u16string_view name) {
  std::u16string text(name);
  text += u" enumed";
  Checkpoint(text);
}

// The hook through which the skin toolkit's entry points reach the global index.
class GlobalIndexHook final : public toolkit::ContentIndexHook {
 public:
  void Refresh(int32_t flags) override {
    GetContentEnumerator().Refresh(static_cast<uint32_t>(flags));
  }
  void AddItem(std::u16string_view group, std::u16string_view text, void* first,
               void* second) override {
    GetContentEnumerator().AddItem(group, text, static_cast<int32_t>(reinterpret_cast<intptr_t>(first)),
                                   second);
  }
  void RemoveItem(std::u16string_view group, std::u16string_view text) override {
    GetContentEnumerator().RemoveItem(group, text);
  }
};

}  // namespace

CContentEnumerator::CContentEnumerator() = default;

// The engine's worker reads names from the arena, which is destroyed before the engine. The
// shell's context may be gone by now: marks are not looked at.
CContentEnumerator::~CContentEnumerator() {
  m_engine.Clear();
  ReleaseNameCharts(false);
}

jContext* CContentSource::Context() { return shellbase::GetMapContext(); }
bool CContentSource::SearchCentre(jGeoPoint& centre) {
  return shellbase::ResolveSearchResult(centre);
}

void SetContentSource(CContentSource* source) { g_source = source; }
CContentSource& ContentSource() { return g_source != nullptr ? *g_source : g_shellSource; }

std::u16string_view GetStreetWord() {
  return shellbase::GetUiCodePage() == kRussianCodePage ? u"улица" : u"street";
}

std::u16string_view GetAvenueWord() {
  return shellbase::GetUiCodePage() == kRussianCodePage ? u"проспект" : u"avenue";
}

std::u16string GetBookmarksCategoryName() {
  return shellbase::UiText(u"@bookmarks_category");
}

CContentEnumerator& GetContentEnumerator() {
  static CContentEnumerator index;
  return index;
}

namespace {
// The global index stands for the whole run and its hook is registered once, at program start:
// the shell's first map change already reaches it, before any screen has asked for it.
[[maybe_unused]] const bool kGlobalIndexRegistered = [] {
  static GlobalIndexHook hook;
  GetContentEnumerator();
  toolkit::SetContentIndexHook(&hook);
  return true;
}();
}  // namespace

CContentEnumerator::BuiltFor CContentEnumerator::CurrentBuild() const {
  jContext* context = ContentSource().Context();
  const jChartSet* mapSet = context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
  return {mapSet, mapSet != nullptr && GetCurrentChart() != nullptr};
}

jChart* CContentEnumerator::GetCurrentChart() const {
  jContext* context = ContentSource().Context();
  jChartSet* mapSet = context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
  return mapSet != nullptr ? mapSet->BaseChart() : nullptr;
}

jChart* CContentEnumerator::ChartOf(int32_t key) const {
  if (key < 0) return nullptr;
  const int32_t slot = NameChartSlot(key);
  if (slot == 0) return GetCurrentChart();
  return NameChart(static_cast<size_t>(slot));
}

jChart* CContentEnumerator::NameChart(size_t slot) const {
  if (slot == 0 || slot > m_nameNames.size() || m_nameNames[slot - 1] == nullptr) return nullptr;
  std::unique_ptr<jChart>& chart = m_nameCharts[slot - 1];
  // One try a rebuild: a chart that cannot be loaded is not read again at every object.
  if (chart != nullptr || m_nameChartTried[slot - 1]) return chart.get();
  m_nameChartTried[slot - 1] = true;
  jContext* context = ContentSource().Context();
  jChartSet* mapSet = context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
  if (mapSet == nullptr || mapSet != m_nameChartsOf) return nullptr;
  const std::u16string mapPath(MapPathOf(*context, *mapSet));
  if (mapSet->GetArchiveState() == jChartSet::ArchiveState::Lost && !mapPath.empty()) {
    mapSet->OpenArchive(mapPath);
  }
  // The features are numbered as the entry the names were read from numbers them: another entry
  // by that name (the map copied over meanwhile) is not taken for it.
  const NameChartStamp& stamp = m_nameChartStamps[slot - 1];
  jArchiveEntryInfo info;
  if (!jLocateArchiveEntry(mapSet->Archive(), stamp.name) ||
      !jGetCurrentEntryInfo(mapSet->Archive(), info) || info.crc != stamp.crc ||
      info.uncompressedSize != stamp.bytes || info.dosDateTime != stamp.dosDateTime) {
    jErrorLogDated(
        "address index: name chart %s is no longer the one listed; its objects are not shown",
        stamp.name.c_str());
    return nullptr;
  }
  auto loaded = std::make_unique<jChart>();
  // The chart's own load reports why it failed.
  if (loaded->LoadFromArchive(mapSet->Archive(), stamp.name.c_str(), mapPath.c_str()) != kChartOk) {
    return nullptr;
  }
  chart = std::move(loaded);
  return chart.get();
}

void CContentEnumerator::ReleaseNameCharts(bool removeMarks) {
  jContext* context = removeMarks ? ContentSource().Context() : nullptr;
  for (std::unique_ptr<jChart>& chart : m_nameCharts) {
    // A search may have marked an object of the chart on the map.
    if (context != nullptr && chart != nullptr) context->RemoveObjectMarks(chart.get());
  }
  m_nameCharts.clear();
  m_nameChartTried.clear();
  m_nameNames.clear();
  m_nameChartsOf = nullptr;
  m_nameChartStamps.clear();
}

void CContentEnumerator::LoadNameCharts() {
  jContext* context = ContentSource().Context();
  jChartSet* mapSet = context != nullptr ? jChartSet::Of(context->CurrentChartSet()) : nullptr;
  if (mapSet == nullptr) {
    ReleaseNameCharts(true);
    return;
  }
  const std::u16string mapPath(MapPathOf(*context, *mapSet));
  std::vector<int32_t> listed;
  for (int32_t i = 0; i < mapSet->chartCount; ++i) {
    const jChartEntry& entry = mapSet->entries[i];
    if ((entry.flags & jChartEntry::kFlagNames) == 0 || entry.IsBase()) continue;
    if (listed.size() >= static_cast<size_t>(kMaxNameCharts)) {
      jErrorLogDated("address index: name charts after the %d-th are not read",
                     static_cast<int>(kMaxNameCharts));
      break;
    }
    listed.push_back(i);
  }
  if (!listed.empty() && mapSet->GetArchiveState() == jChartSet::ArchiveState::Lost &&
      !mapPath.empty()) {
    mapSet->OpenArchive(mapPath);
  }
  std::vector<NameChartStamp> stamps;
  for (const int32_t i : listed) {
    NameChartStamp stamp;
    stamp.name = mapSet->entries[i].Name();
    jArchiveEntryInfo info;
    if (jLocateArchiveEntry(mapSet->Archive(), stamp.name) &&
        jGetCurrentEntryInfo(mapSet->Archive(), info)) {
      stamp.crc = info.crc;
      stamp.bytes = info.uncompressedSize;
      stamp.dosDateTime = info.dosDateTime;
    }
    stamps.push_back(std::move(stamp));
  }
  if (mapSet == m_nameChartsOf && stamps == m_nameChartStamps) return;

  ReleaseNameCharts(true);
  // Only the names and their lists are read (the rest of each chart passed over in the stream's
  // buffer): the first opening makes little new memory.
  for (const int32_t i : listed) {
    auto names = std::make_unique<jChartNames>();
    jArchiveInStream stream(mapSet->Archive(), mapSet->entries[i].Name(), mapPath);
    // The reader reports why it failed; the chart's objects are then not listed, and the slots
    // of the charts after it stay as the catalog gives them.
    if (names->Read(stream) != kChartOk) names.reset();
    m_nameNames.push_back(std::move(names));
  }
  m_nameCharts.resize(m_nameNames.size());
  m_nameChartTried.assign(m_nameNames.size(), false);
  m_nameChartsOf = mapSet;
  m_nameChartStamps = std::move(stamps);
}

const CContentEnumerator::NameMap* CContentEnumerator::TypeNames(std::u16string_view typeWord) const {
  const auto found = m_typeWords.find(typeWord);
  return found != m_typeWords.end() ? &found->second : nullptr;
}

size_t CContentEnumerator::MemoryBytes() const {
  size_t bytes = m_arena.HeapBytes() + m_engine.MemoryBytes();
  for (const auto& [type, names] : m_typeWords) {
    bytes += names.MemoryBytes();
  }
  return bytes;
}

int CContentEnumerator::BuildTypeHash(TypeCallback typeCallback, ItemCallback itemCallback,
                                      void* context) {
  if (typeCallback == nullptr || itemCallback == nullptr) return 0;
  Checkpoint(u"Enum types stated");
  // Type words in the order they were first met (arena copies); the street word is kStreet.
  std::vector<std::u16string_view> types;
  std::unordered_map<std::u16string_view, uint32_t> typeNumbers;
  constexpr uint32_t kStreet = UINT32_MAX;
  int32_t streetObjects = 0;
  const std::u16string_view streetWord = GetStreetWord();
  // A type word's number, entering it when new.
  auto typeNumberOf = [&](std::u16string_view word) {
    if (IsStreetTypeWord(word)) return kStreet;
    // Groups are named in the interface's language, whatever language the map's words are.
    const std::u16string listedWord = ListedTypeWord(word);
    auto known = typeNumbers.find(listedWord);
    if (known == typeNumbers.end()) {
      known = typeNumbers.emplace(Keep(listedWord), static_cast<uint32_t>(types.size())).first;
      types.push_back(known->first);
    }
    return known->second;
  };
  // A chart has a handful of type words, each mostly one text: the type of a text index met
  // before is known without reading the text.
  struct KnownType {
    uint32_t textIndex;
    uint32_t number;
    bool named;  // the word is not empty
  };
  std::vector<KnownType> knownTexts;
  size_t replaced = 0;

  // 24 bytes: a country has millions of them. The name is found again from the feature's chart
  // slot and the text index, and its hash is taken while the walk has the name at hand.
  struct Named {
    uint64_t hash;
    uint32_t text;    // the name's unit index in its chart's text section
    int32_t feature;  // with its chart's slot (jNameChartKey.h)
    uint32_t type;    // a number of types, or kStreet
    uint32_t length;  // units
  };
  std::vector<Named> named;
  // Per attribute list of the chart being walked: the entry of named its first feature gave, or
  // one of these. Features of one kind and name share a list in a map whose maker stores them
  // once: a list is read and its name hashed once, its later features only move its feature.
  constexpr uint32_t kListUnseen = UINT32_MAX;
  constexpr uint32_t kListNoObject = UINT32_MAX - 1;
  std::vector<uint32_t> listEntries;
  // Each slot's text section, to find the names again.
  std::vector<const char16_t*> textsOfSlot(m_nameNames.size() + 1, nullptr);

  // One chart's named objects, from its highest feature index down: the base chart's own
  // tables, or the names read of a name chart (WalkedChart below).
  auto walk = [&](const auto* chart, int32_t slot) {
    if (chart == nullptr) return;
    // Text indices are the chart's own.
    knownTexts.clear();
    replaced = 0;
    const char16_t* texts = chart->TextSection();
    const char16_t* textsEnd = texts != nullptr ? texts + chart->TextCount() : nullptr;
    textsOfSlot[static_cast<size_t>(slot)] = texts;
    const uint32_t listCount = chart->AttrListCount();
    listEntries.assign(listCount, kListUnseen);
    const uint32_t count = chart->FeatureCount();
    for (uint32_t index = count == 0 ? 0 : count - 1; index >= 1; --index) {
      // The features lie in order but their lists, attributes and entries do not: what a
      // feature further down will read is fetched in two steps ahead of it, its list and list
      // entry first, then the attributes of a list not read yet or the entry to be moved.
      if (index > kListsAhead) {
        if (const uint32_t ahead = chart->ListRef(index - kListsAhead)) {
          __builtin_prefetch(&listEntries[ahead - 1]);
          __builtin_prefetch(chart->ListAddress(ahead - 1));
        }
      }
      if (index > kEntriesAhead) {
        if (const uint32_t ahead = chart->ListRef(index - kEntriesAhead)) {
          const uint32_t entry = listEntries[ahead - 1];
          if (entry < kListNoObject) {
            __builtin_prefetch(&named[entry]);
          } else if (entry == kListUnseen) {
            uint32_t entries = 0;
            if (const jAttribute* attributes = chart->Attributes(ahead - 1, entries)) {
              __builtin_prefetch(attributes);
            }
          }
        }
      }
      const uint32_t listRef = chart->ListRef(index);
      if (listRef == 0) continue;
      uint32_t& listEntry = listEntries[listRef - 1];
      const int32_t key = NameChartKey(slot, index);
      if (listEntry == kListNoObject) continue;
      if (listEntry != kListUnseen) {
        // Later in the walk, so the lower index: the one that stays.
        if (key >= 0) named[listEntry].feature = key;
        continue;
      }
      uint32_t entries = 0;
      const jAttribute* attribute = chart->Attributes(listRef - 1, entries);
      int hits = 0;
      const char16_t* name = nullptr;
      bool typed = false;
      uint32_t type = 0;
      for (uint32_t i = 0; i < entries && hits < kHitsOfAnObject; ++i, ++attribute) {
        switch (attribute->Key()) {
          case jAttrKey::kStreetName:
            ++hits;
            name = chart->TextValue(*attribute);
            break;
          case jAttrKey::kMinScale:  // counted, though not read
            ++hits;
            break;
          case jAttrKey::kStreetKind: {
            ++hits;
            const uint32_t textIndex = attribute->RawValue();
            const KnownType* known = nullptr;
            for (const KnownType& seen : knownTexts) {
              if (seen.textIndex == textIndex) {
                known = &seen;
                break;
              }
            }
            if (known == nullptr) {
              const char16_t* text = chart->TextValue(*attribute);
              if (text == nullptr) break;
              const KnownType made{textIndex, typeNumberOf(text), *text != u'\0'};
              // Charts that keep a text per feature replace the oldest.
              if (knownTexts.size() < kMaxKnownTypeTexts) {
                knownTexts.push_back(made);
              } else {
                knownTexts[replaced++ % kMaxKnownTypeTexts] = made;
              }
              type = made.number;
              typed = made.named;
            } else {
              type = known->number;
              typed = known->named;
            }
            if (type == kStreet) ++streetObjects;
            break;
          }
          default:
            break;
        }
      }
      if (hits != kHitsOfAnObject || name == nullptr || !typed) {
        listEntry = kListNoObject;
        continue;
      }
      // A feature index beyond what a key holds is left out; the list's next feature may fit.
      if (key < 0) continue;
      size_t length = 0;
      const uint64_t hash = NameMap::HashZ(name, textsEnd, length);
      listEntry = static_cast<uint32_t>(named.size());
      named.push_back(
          {hash, static_cast<uint32_t>(name - texts), key, type, static_cast<uint32_t>(length)});
    }
  };
  if (const jChart* base = GetCurrentChart()) {
    size_t features = base->FeatureCount();
    for (const std::unique_ptr<jChartNames>& names : m_nameNames) {
      if (names != nullptr) features += names->FeatureCount();
    }
    named.reserve(features);
    // The name charts from the last, then the base chart: a name listed in several charts
    // keeps the base chart's object, else the first name chart's.
    for (size_t slot = m_nameNames.size(); slot >= 1; --slot) {
      const WalkedNames names{m_nameNames[slot - 1].get()};
      walk(names.names != nullptr ? &names : nullptr, static_cast<int32_t>(slot));
    }
    const WalkedChart walked{*base};
    walk(&walked, 0);
  }
  listEntries.clear();
  listEntries.shrink_to_fit();

  // Each inner map is sized once for its own kind's features, and filled in walk order (from
  // the highest index down, so the lowest index of a repeated name is the one that stays). A
  // type word spelt as the street word shares the street's map.
  auto slotOf = [&](uint32_t type) { return type == kStreet ? types.size() : type; };
  std::vector<uint32_t> featuresOfType(types.size() + 1, 0);
  for (const Named& entry : named) ++featuresOfType[slotOf(entry.type)];
  auto wordOf = [&](size_t slot) { return slot == types.size() ? streetWord : types[slot]; };
  std::unordered_map<std::u16string_view, size_t> featuresOfWord;
  for (size_t slot = 0; slot < featuresOfType.size(); ++slot) {
    featuresOfWord[wordOf(slot)] += featuresOfType[slot];
  }
  std::vector<NameMap*> maps(featuresOfType.size(), nullptr);
  for (size_t slot = 0; slot < maps.size(); ++slot) {
    if (featuresOfType[slot] == 0) continue;
    const std::u16string_view word = wordOf(slot);
    auto [made, fresh] = m_typeWords.try_emplace(word);
    if (fresh) {
      made->second.Reserve(static_cast<size_t>(
          static_cast<double>(featuresOfWord[word]) * kInnerMapBucketsPerFeature));
    }
    maps[slot] = &made->second;
  }
  // The name charts are the index's own until the next rebuild, which empties the maps and the
  // engine first: their names are held where they lie. The base chart may be released and
  // loaded again under the index: its names are copied into the arena.
  const auto inPlace = [](std::u16string_view name) { return name; };
  const auto copied = [this](std::u16string_view name) { return Keep(name); };
  const size_t count = named.size();
  for (size_t i = 0; i < count; ++i) {
    // The map's slot of a name a few ahead is fetched while this one is entered, and a base
    // chart's name to be copied: the maps are filled at the pace of memory otherwise.
    if (i + kNamesAhead < count) {
      const Named& ahead = named[i + kNamesAhead];
      maps[slotOf(ahead.type)]->Prefetch(ahead.hash);
      if (NameChartSlot(ahead.feature) == 0) __builtin_prefetch(textsOfSlot[0] + ahead.text);
    }
    const Named& entry = named[i];
    const int32_t chartSlot = NameChartSlot(entry.feature);
    const std::u16string_view name(textsOfSlot[static_cast<size_t>(chartSlot)] + entry.text,
                                   entry.length);
    NameMap& map = *maps[slotOf(entry.type)];
    bool added = false;
    int32_t* feature = chartSlot == 0
                           ? map.FindOrAdd(name, entry.hash, entry.feature, copied, added)
                           : map.FindOrAdd(name, entry.hash, entry.feature, inPlace, added);
    if (!added) *feature = entry.feature;
  }
  named.clear();
  named.shrink_to_fit();
  m_streetWords[streetWord] = 1;
  m_streetWords[jStreetKind::kStreet] = 1;
  if (streetObjects > 0) types.push_back(streetWord);

  Checkpoint(u"Hash filled");
  std::unordered_map<std::u16string_view, bool> reported;
  for (const std::u16string_view type : types) {
    if (!reported.emplace(type, true).second) continue;
    typeCallback(type, 0, context);
    EnumedCheckpoint(type);
  }

  jContext* owner = ContentSource().Context();
  jChartSet* mapSet = owner != nullptr ? jChartSet::Of(owner->CurrentChartSet()) : nullptr;
  if (mapSet == nullptr) return 0;
  for (int32_t i = mapSet->mapInfoCount - 1; i >= 0; --i) {
    const std::u16string name = ContentCategoryName(mapSet->mapInfos[i]);
    // A record named like a kind is that kind's category, in whichever letters it is named.
    if (reported.count(name) != 0 || reported.count(ListedTypeWord(name)) != 0) continue;
    typeCallback(name, i + 1, context);
    EnumedCheckpoint(name);
  }
  return 1;
}

int CContentEnumerator::EnumCategoryCallback(std::u16string_view name, int32_t contentNumber,
                                             void* context) {
  auto* self = static_cast<CContentEnumerator*>(context);
  if (self != nullptr) self->m_categories[std::u16string(name)] = contentNumber;
  return 1;
}

int CContentEnumerator::EnumItemCallback(std::u16string_view category, std::u16string_view text,
                                         int32_t index, void* data, void* owner,
                                         bool byReference) {
  auto* self = static_cast<CContentEnumerator*>(owner);
  if (self != nullptr) self->InsertItem(category, text, index, data, byReference);
  return 1;
}

void CContentEnumerator::RebuildTypeHash() {
  m_categories.clear();
  BuildTypeHash(&EnumCategoryCallback, &EnumItemCallback, this);
}

int CContentEnumerator::Refresh(uint32_t flags) {
  if (flags & kRefreshRebuild) {
    // Items and hash keys point into the arena: all three go together.
    m_engine.Clear();
    m_typeWords.clear();
    m_streetWords.clear();
    m_arena.Clear();
    ForgetHouseBlock();
    m_current = &m_engine;
    LoadNameCharts();
    RebuildTypeHash();
    m_engine.Clear();
    m_done = flags;
    m_builtFor = CurrentBuild();
    return 1;
  }
  // A map made current without the application's rebuild (at start, or by a map choice that
  // found it current already) would otherwise be searched through another map's categories,
  // or none.
  if (m_done == 0 || !(CurrentBuild() == m_builtFor)) Refresh(kRefreshRebuild);
  const uint32_t wanted = flags & kRefreshAll & ~m_done;
  if (wanted == 0) return 1;
  m_done |= wanted;
  EnumerateCategories(wanted);
  return 1;
}

namespace {

// One item a category enumeration handed over, kept until all of them are sorted.
struct StagedItem {
  const char16_t* text;  // zero-ended, the index's arena or the staging copies
  int32_t index;
  void* data;
  uint32_t category;  // among the categories enumerated
  bool byReference;
};

// The text an item lists: the name's transliteration where names are listed so (a copy), else
// the text itself; byReference false for a copy.
std::u16string_view ListedText(std::u16string_view text, bool& byReference, std::u16string& copy) {
  if (TransliterateListedName(text, copy) || !byReference) {
    byReference = false;
    return copy.empty() ? text : std::u16string_view(copy);
  }
  return text;
}

}  // namespace

struct CContentEnumerator::Staging {
  std::vector<StagedItem> items;
  NameArena copies;
  uint32_t category = 0;
};

int CContentEnumerator::StageCallback(std::u16string_view, std::u16string_view text,
                                      int32_t index, void* data, void* owner, bool byReference) {
  auto* staging = static_cast<Staging*>(owner);
  std::u16string copy;
  const std::u16string_view listed = ListedText(text, byReference, copy);
  // Texts held by reference are zero-ended and kept by the index already.
  const char16_t* kept = byReference ? listed.data() : staging->copies.Copy(listed).data();
  staging->items.push_back({kept, index, data, staging->category, byReference});
  return 1;
}

void CContentEnumerator::EnumerateCategories(uint32_t flags) {
  if (m_current == nullptr) m_current = &m_engine;
  toolkit::CSearchEngine& engine = *m_current;
  // Emptied only when nothing listed since the rebuild would be lost.
  if (flags == kRefreshAll) engine.Clear();
  toolkit::SearchGroup& total = *engine.GetGroup(kTotalGroup, true);
  const std::u16string_view streetWord = GetStreetWord();
  auto listed = [&](std::u16string_view name) {
    return (name == streetWord) ? (flags & kRefreshStreets) != 0 : (flags & kRefreshOthers) != 0;
  };
  // The items of every category are gathered first, sorted once in the order of "total" and
  // then made in that order: each category's group and the new part of "total" are runs of
  // consecutive numbers in order, and the word lists lie in memory as "total" reads them.
  // Equal texts keep the order of their categories and, within one, of their listing.
  struct Category {
    toolkit::SearchGroup* group;
    const char16_t* key;  // the engine's own copy of the name
    size_t before;        // items the group held already
  };
  std::vector<Category> categories;
  Staging staging;
  size_t objects = 0;
  for (const auto& [name, contentNumber] : m_categories) {
    const NameMap* names = contentNumber == 0 && listed(name) ? TypeNames(name) : nullptr;
    if (names != nullptr) objects += names->size();
  }
  staging.items.reserve(objects);
  for (const auto& [name, contentNumber] : m_categories) {
    if (!listed(name)) continue;
    toolkit::SearchGroup& group = *engine.GetGroup(name, true);
    staging.category = static_cast<uint32_t>(categories.size());
    categories.push_back({&group, engine.Groups().find(name)->first.c_str(), group.size()});
    Enumerate(name, contentNumber, &StageCallback, &staging);
  }
  std::vector<const char16_t*> texts(staging.items.size());
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = staging.items[i].text;
  std::vector<uint32_t> order;
  // A map written in name order gives each chart's names of a kind as one run: merged, not
  // sorted.
  toolkit::ListingOrder(texts, order);
  engine.ReserveItems(static_cast<size_t>(engine.GetItemCount()) + order.size());
  toolkit::SearchGroup added;
  added.reserve(order.size());
  for (const uint32_t at : order) {
    const StagedItem& staged = staging.items[at];
    const Category& category = categories[staged.category];
    const int32_t number =
        engine.AppendItem(category.key, staged.text, staged.index, staged.data, staged.byReference);
    category.group->push_back(number);
    added.push_back(number);
  }
  // A group that held items already (added one by one) takes the new ones in by merging.
  for (const Category& category : categories) {
    if (category.before == 0) continue;
    toolkit::SearchGroup& group = *category.group;
    const auto split = group.begin() + static_cast<std::ptrdiff_t>(category.before);
    engine.MergePrefixGroups({toolkit::SearchGroup(group.begin(), split), toolkit::SearchGroup(split, group.end())},
                             group);
  }
  if (total.empty()) {
    total = added;
  } else {
    engine.MergePrefixGroups({total, added}, total);
  }
  // The list can be shown meanwhile; the first search waits for what is not yet made.
  engine.BuildIndexInBackground(added, kTotalGroup);
}

int32_t CContentEnumerator::InsertItem(std::u16string_view category, std::u16string_view text,
                                       int32_t index, void* data, bool byReference) {
  if (m_current == nullptr) m_current = &m_engine;
  toolkit::CSearchEngine& engine = *m_current;
  toolkit::SearchGroup& group = *engine.GetGroup(category, true);
  // The group's key in the engine's map outlives the item.
  const char16_t* key = engine.Groups().find(category)->first.c_str();
  return InsertInto(engine, group, key, text, index, data, byReference);
}

int32_t CContentEnumerator::InsertInto(toolkit::CSearchEngine& engine, toolkit::SearchGroup& group,
                                       const char16_t* key, std::u16string_view text,
                                       int32_t index, void* data, bool byReference) {
  std::u16string copy;
  // Texts held by reference are zero-ended arena copies; anything else is copied by the item.
  const std::u16string_view listed = ListedText(text, byReference, copy);
  const std::u16string shown = byReference ? std::u16string() : std::u16string(listed);
  const int32_t number = engine.GetItemCount();
  engine.SetItem(number, toolkit::SearchItem(key, byReference ? listed.data() : shown.c_str(), index,
                                             data, byReference));
  group.push_back(number);
  const toolkit::CWordList empty;
  engine.SetWords(toolkit::WordKind::kPlain, number, empty);
  engine.SetWords(toolkit::WordKind::kT9, number, empty);
  return number;
}

void CContentEnumerator::AddItem(std::u16string_view category, std::u16string_view text,
                                 int32_t index, void* data) {
  m_current = &m_engine;
  const int32_t number = InsertItem(category, text, index, data, false);
  const toolkit::SearchGroup one{number};
  m_engine.BuildWordIndex(one);
  m_engine.BuildPrefixGroups(*m_engine.GetGroup(category, true), 0);
  toolkit::SearchGroup& total = *m_engine.GetGroup(kTotalGroup, true);
  total.push_back(number);
  m_engine.BuildPrefixGroups(total, 0);
  m_engine.PrepareFirstKeys(kTotalGroup);
}

void CContentEnumerator::RemoveItem(std::u16string_view category, std::u16string_view text) {
  toolkit::SearchGroup* group = m_engine.GetGroup(category, false);
  if (group == nullptr) return;
  for (auto at = group->begin(); at != group->end(); ++at) {
    const toolkit::SearchItem* item = m_engine.GetItem(*at);
    if (item == nullptr || std::u16string_view(item->Text()) != text) continue;
    const int32_t number = *at;
    group->erase(at);
    if (toolkit::SearchGroup* total = m_engine.GetGroup(kTotalGroup, false)) {
      total->erase(std::remove(total->begin(), total->end(), number), total->end());
    }
    return;
  }
}

void CContentEnumerator::RemoveItemsOf(const void* data) {
  if (data == nullptr) return;
  std::vector<int32_t> numbers;
  for (int32_t number = 0; number < m_engine.GetItemCount(); ++number) {
    if (m_engine.GetItem(number)->UserData() == data) numbers.push_back(number);
  }
  if (numbers.empty()) return;
  const auto dropped = [&](int32_t number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
  };
  for (const auto& [name, members] : m_engine.Groups()) {
    toolkit::SearchGroup* group = m_engine.GetGroup(name, false);
    group->erase(std::remove_if(group->begin(), group->end(), dropped), group->end());
  }
  for (const int32_t number : numbers) {
    const toolkit::SearchItem* item = m_engine.GetItem(number);
    m_engine.SetItem(number, toolkit::SearchItem(item->Key(), item->Text(), item->Value(), nullptr,
                                                 item->IsExternal()));
  }
}

}  // namespace screens
