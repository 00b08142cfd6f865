// A map set: one map file (a zip archive, ".dcm" or ".dcm.zip") opened for use. It holds the
// archive handle, the values of the archive's "Catalog" (jCatalog.h), the chart entries with
// their charts once loaded, the layer and font tables, the map-information records and the map
// set's road graph (jRouter, in jChartSetBase).
//
// Ownership: the map set is owned by its map-table entry (through jChartSetBase). It owns the
// entry block and the record block (engine blocks, jAlloc), every loaded chart (one
// jUpdatableChart per entry at most, deleted through its virtual destructor) and the archive
// handle. Releasing a chart removes the owner's object marks that refer to it, so no mark is
// left pointing at a deleted chart.
//
// The archive has three states: none (never opened or closed), open, and lost: the map set was
// read but its handle is closed and must be reopened before an entry is read (OpenArchive). A
// lost archive still counts as map data.
//
// Layers: entry.layer is 0 for no layer, n for layer n shown and -n for layer n hidden; layer n
// is row n - 1 of the layer table (at most 32 rows).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/jChartSetBase.h"
#include "engine/core/geometry/jCoverage.h"
#include "engine/map/jArchive.h"
#include "engine/map/jCatalog.h"

class jContext;
class jUpdatableChart;
struct jMapTableEntry;

// One chart line of the catalog. A plain record: the entry block is grown with jRealloc.
struct jChartEntry {
  static constexpr uint16_t kFlagJunction = 0x0001;  // "#junction" was in force
  static constexpr uint16_t kFlagNames = 0x0002;     // "#names" was in force: a name chart
  // Set when the chart could not be read (not for want of memory): it is not read again, nor
  // its failure logged again each frame, until the map is opened anew.
  static constexpr uint16_t kFlagReadFailed = 0x8000;
  // A catalog upper scale of 0 (none) is stored as this.
  static constexpr int32_t kNoUpperScale = 2147483647;

  jUpdatableChart* chart;  // owned; null while not loaded
  // Extent, radians.
  float north;
  float west;
  float south;
  float east;
  // The chart is drawn at scale denominators above scaleLower and up to scaleUpper.
  int32_t scaleLower;
  int32_t scaleUpper;
  int16_t layer;               // 0 none, n shown, -n hidden
  int16_t drawOrder;           // the drawing sorts charts by it, ascending
  char name[kChartNameBytes];  // flag characters included, zero-terminated
  // The "#areaheight:" in force; a chart with one is drawn by the 3D-building pass.
  int16_t areaHeight;
  uint16_t flags;

  // The flag characters are the leading '&', '*', '@' of the name (at most three).
  bool HasAmpFlag() const { return HasFlagChar(kEntryFlagKeep); }
  bool HasStarFlag() const { return HasFlagChar(kEntryFlagStar); }
  bool IsBase() const { return HasFlagChar(kEntryFlagBase); }
  bool IsFlagged() const { return FlagCharCount() > 0; }
  // The archive entry's name: the name after its flag characters.
  const char* Name() const { return name + FlagCharCount(); }
  int FlagCharCount() const;
  bool HasFlagChar(char flag) const;

  // Deletes the chart (through its virtual destructor) and clears the pointer.
  void Release();
  // What RectOverlapsBox reads: the extent, the scale range and the draw order, negative when
  // the entry's layer is hidden.
  jChartEntryView View() const;
};

// A map-information record: a "#*" entry of the archive or a text file beside the map.
struct jMapInfo {
  char title[kMapInfoTitleBytes];
  // "*" and an archive entry name, or the UTF-8 path of a text file.
  char source[kMapInfoSourceBytes];
  char text[kMapInfoTextBytes];
  uint16_t fifthField;
  uint16_t thirdField;
  uint16_t sixthField;
  uint16_t textSize;  // 14 when the text gives none
};

// Results of jChartSet::Open beyond the chart loading results a coverage chart passes on.
inline constexpr int kMapSetOk = 0;
inline constexpr int kMapSetCannotOpen = 1;
inline constexpr int kMapSetBadCatalog = 2;
inline constexpr int kMapSetReadError = 3;
inline constexpr int kMapSetNoMemory = 4;

// True for layer 0, else when bit |layer| - 1 of the hidden-layer mask is clear.
bool IsLayerVisible(int layer, uint32_t hiddenMask);

class jChartSet final : public jChartSetBase {
 public:
  enum class ArchiveState : uint8_t { None, Open, Lost };

  explicit jChartSet(jContext* owner);
  // Free.
  ~jChartSet() override;

  // The map layer's map set behind a map-table entry's, or null (for null or another kind).
  static jChartSet* Of(jChartSetBase* mapSet);

  // Clears every count, table pointer (without freeing) and text, the layer and font tables and
  // the archive handle (without closing); active index -1.
  void Reset();
  // Opens the map file and reads its catalog, and with an entry also its coverage: 0 ok;
  // 1 the archive cannot be opened; 2 no "Catalog", an invalid catalog, a coverage chart without
  // features or with a geometry other than an object or a block; 3 the catalog cannot be opened
  // or read whole; 4 no memory (or a catalog larger than kMaxCatalogBytes); a coverage chart
  // that cannot be loaded passes its load result on (1 to 6). On a failure while the catalog
  // is read the map set is closed; on a coverage failure the catalog stays read and the
  // archive open, for the caller to close.
  int Open(std::u16string_view path, jMapTableEntry* entry, bool catalogOnly);
  // What the map table needs of the map file at path, without opening the map: the catalog's
  // head (titles, version, code page, scales) and layer table, and into entry its coverage,
  // path and the hidden-layer mask the catalog gives. The map set is then left unopened, as
  // one the atlas made, its archive opened again when the map is first drawn, searched or
  // routed on. A map without a coverage chart is opened whole (Open): its coverage is its base
  // chart's extent. The results of Open.
  int ReadHead(std::u16string_view path, jMapTableEntry& entry);
  // Opens the archive, closing an earlier handle; 1 when open, else 0 with the archive lost.
  int OpenArchive(std::u16string_view path);
  // Closes the handle and marks the archive lost, to be reopened on demand; the catalog and
  // charts stay.
  void LoseArchive();
  // Closes the archive, releases every chart, frees the entries and records and resets. Does
  // nothing while there is no archive.
  void Close();
  // Releases every chart (removing the owner's object marks of each), closes, and destroys the
  // router. The destructor's body.
  void Free();

  // The active entry's chart when that is a base entry with a loaded chart; else the last base
  // entry becomes the active entry and its chart (possibly null) is returned; null without a
  // base entry.
  jUpdatableChart* BaseChart();
  // Index of the last base ('@') entry, or -1.
  int32_t LastBaseEntry() const;
  // Releases the charts of ordinary entries (kUnloadOrdinaryCharts) and of flagged ones
  // (kUnloadFlaggedCharts), from the last entry; the number released. Releasing a flagged chart
  // first clears the route and the edited mark; with kUnloadFlaggedCharts the active index
  // becomes -1. The chart the road graph was made of takes the graph with it; it stays loaded
  // when LockRoute cannot be taken.
  int UnloadCharts(int flags) override;
  // Clears the router's route under LockRoute: 1, or 0 when the lock cannot be taken.
  int ClearRoute();
  // Frees the road graph (and the route) under LockRoute: 1, or 0 when the lock cannot be taken.
  int FreeGraph();

  uint32_t HiddenLayerMask() const;
  // Shows or hides layer n (1 to the layer count; others are ignored).
  void SetLayerVisible(int layer, bool visible);
  void SetHiddenLayerMask(uint32_t mask);

  bool HasArchive() const override { return m_archiveState != ArchiveState::None; }
  ArchiveState GetArchiveState() const { return m_archiveState; }
  // The open archive's handle, or null (none or lost).
  jArchiveHandle Archive() const {
    return m_archiveState == ArchiveState::Open ? m_archive : nullptr;
  }

  // Reads the record of key from a keyed archive entry ("address"): u16 880, u32 record count
  // n, n directory records (i32 key, u32 data offset, u32 data size; offsets count from the
  // directory's end), then the data. The record's size when its data was read into buffer;
  // -size when it is larger than capacity (the buffer untouched); 0 when the archive is not
  // open, the entry is missing, it is not a keyed entry, the key is not in it, the record does
  // not lie inside the entry or a read falls short (jChartSetEntry.cpp).
  int32_t ReadEntry(std::string_view entryName, int32_t key, void* buffer, int32_t capacity);

  int AddMapInfoText(std::u16string_view path) override;
  // Adds a record, or replaces the one of the same title; false when memory runs out.
  bool PutMapInfo(const jMapInfo& info);

  jChartEntry* Entry(int32_t index) const {
    return index >= 0 && index < chartCount && entries != nullptr ? entries + index : nullptr;
  }

  // ---- Building from a catalog (jCatalog.cpp) ----

  // Appends a zeroed entry; null when memory runs out.
  jChartEntry* AddEntry();
  // The layer number of a layer name: its row + 1 (a new row is added while fewer than 32),
  // negated for a hidden layer; 0 when the table is full.
  int LayerNumber(std::string_view name, bool hidden);
  void AddFont(std::string_view name);
  // Appends a record with the given source name; null when memory runs out.
  jMapInfo* AddMapInfo(std::string_view source);
  void RemoveMapInfo(int32_t index);
  // Frees the entries (releasing their charts) and records.
  void FreeTables();

  // ---- Catalog values ----

  int32_t chartCount = 0;
  int32_t starCount = 0;     // entries with the '*' flag
  int32_t scale = 0;         // "#scale:"
  int32_t productStamp = 0;  // the product update's stamp
  int32_t mapInfoCount = 0;
  int32_t maxScale = 0;            // "#scamax:", 0 = none
  int32_t extentValue = 0;         // the extent line's integer
  jChartEntry* entries = nullptr;  // engine block of chartCount entries
  jMapInfo* mapInfos = nullptr;    // engine block of mapInfoCount records
  uint16_t codePage = 0;
  uint16_t version = 0;
  uint16_t subversion = 0;
  int16_t layerCount = 0;
  int32_t activeEntry = -1;  // the entry whose chart is in use, -1 = none
  int16_t secondCount = 0;
  int16_t fontCount = 0;
  int32_t reservedValues[2] = {};  // kept for the drawing, cleared on reset
  char title[kMapTitleBytes] = {};
  char localTitle[kMapTitleBytes] = {};
  char copyright[kMapCopyrightBytes] = {};
  char layerNames[kMaxLayers][kLayerNameBytes] = {};
  char fontNames[kMaxFonts][kFontNameBytes] = {};

 private:
  // Releases one entry's chart, with the bookkeeping UnloadCharts and Free share.
  void ReleaseEntryChart(jChartEntry& entry);
  // Runs change under the owner's LockRoute (directly without an owner): 1, or 0 when the lock
  // cannot be taken.
  template <typename Change>
  int ChangeRouterLocked(Change change);
  // With hiddenLayers (and catalogOnly) the layers of the chart lines too (ReadCatalogLayers).
  int ReadCatalog(std::u16string_view path, bool catalogOnly, jCatalogExtras& extras,
                  uint32_t* hiddenLayers = nullptr);
  void ReadMapInfoEntries();
  int ReadCoverage(std::u16string_view path, const std::string& coverageName,
                   jMapTableEntry& entry);
  void SetRectangleCoverage(jMapTableEntry& entry) const;

  jArchiveHandle m_archive = nullptr;
  ArchiveState m_archiveState = ArchiveState::None;
  int32_t m_entryCapacity = 0;
};
