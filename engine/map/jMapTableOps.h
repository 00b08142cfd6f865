// Operations on the engine context's map table that need the map layer: opening an entry's map
// set on demand, choosing the current map by its path, loading and attaching a map's base chart,
// and opening a chart from its memory image or its archive entry. The drawing level's virtual
// operations (OpenMapFile, SelectMapByName...) call these with itself as the host.
//
// Locks: SelectMapByName takes LockMapData itself; the others run under it, taken by their
// callers. Map paths are compared exactly.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/map/chart/jChartSet.h"

class jMapHost;
class jUpdatableChart;
struct jMapTableEntry;

// Results of SelectMapByName beyond those of OpenMapFile.
inline constexpr int kSelectLockFailed = 7;
inline constexpr int kSelectNoSuchMap = 8;

// Opens the entry's map set (path: the map file, or empty for the entry's own path). 0 when it
// is open (or already was); 1 when the entry or its map set is missing; else the result of
// jChartSet::Open, after which the status line shows "<< name error n >>" and the entry keeps
// no map set. With a path given the entry takes the map set's hidden layers, otherwise the map
// set takes the entry's, so layer switches survive reopening.
int OpenMapFile(jMapHost& host, jMapTableEntry* entry, std::u16string_view path);
// Lists the map file at path in the entry without opening it (jChartSet::ReadHead): its
// coverage, path, titles and scales; the map set is opened by OpenMapFile when first used. The
// results and the status line's telling of a failure are OpenMapFile's.
int ReadMapHead(jMapHost& host, jMapTableEntry* entry, std::u16string_view path);

// Makes the map at path the current one: 0 ok (also when it already is), 7 LockMapData cannot
// be taken, 8 no entry has that path, else OpenMapFile's result. The map current before loses
// its route and, unless it is the further map, its flagged charts; the new map's product-update
// stamp is read, the GPS position log cleared and the view marked changed.
int SelectMapByName(jMapHost& host, std::u16string_view path);

// The base chart of map-table entry index, opened, loaded, attached and given its cell painter
// on demand, with the update overlays applied; null when any step fails.
jUpdatableChart* BaseChartOf(jMapHost& host, int32_t index);

// Loads entry entryIndex of mapSet into chart: 1 loaded, 0 failed (the status line says why).
// A base chart (chart flag kChartFlagBase) is read from the map's memory image when
// "MappedMemory" is on and the image fits the archive entry's date and time, else from the
// archive and then written as the image for the next time; with the setting off its body goes
// to a mapping without a file and no image is read or written.
int OpenChartCached(jMapHost& host, jUpdatableChart& chart, int32_t entryIndex, jChartSet& mapSet);

// The index of the last map-table entry whose map set holds the user's road-graph edits; false
// when none does.
bool FindEditedMap(const jContext& context, int32_t& index);
// Sets or clears the edited mark of the current map set.
void MarkCurrentMapEdited(jContext& context, bool on);

// The path of the map-table entry that holds mapSet (the current entry tried first), or empty.
std::u16string_view MapPathOf(const jContext& context, const jChartSetBase& mapSet);
