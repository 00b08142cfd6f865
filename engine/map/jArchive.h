// Map archives are zip files read through minizip's unzip API. This file is the engine's one
// door to it for whole archives: opening by UTF-16 path, finding an entry by name without regard
// to case (zip entry names were matched that way on the platform the maps were made for), and
// the header of the current entry. Streams over one entry are in jInStream.h.
//
// The handle is minizip's own `unzFile`, kept as an opaque pointer so that users of the engine
// need not include minizip's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/text/jRefusal.h"

using jArchiveHandle = void*;

// Header of the archive's current entry, as the central directory stores it.
// What opening a map archive or reading a keyed entry of it refused (see jRefusal.h); the values
// are those its log line names, in its order.
enum class jArchiveRefusal : uint8_t {
  kNone,
  kCannotOpen,        // (none): no such file, or a folder
  kNotZip,            // file bytes
  kShortKeyedEntry,   // entry bytes, bytes needed
  kBadKeyedMagic,     // magic, magic expected
  kDirectoryPastEnd,  // records, entry bytes, bytes needed
  kShortRead,         // part names where: "directory" (record, records), "before record" (key,
                      // offset), "record" (key, bytes, offset)
  kRecordOutside,     // key, offset, bytes, data bytes
};

struct jArchiveEntryInfo {
  // Modification time in the low 16 bits and date in the high 16 bits (DOS format); used as
  // the identifier of a chart's memory image.
  uint32_t dosDateTime = 0;
  int32_t year = 0;   // 1980-2107
  int32_t month = 0;  // 1-12
  int32_t day = 0;    // 1-31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;             // even: DOS times have two-second steps
  uint64_t compressedSize = 0;    // bytes
  uint64_t uncompressedSize = 0;  // bytes
  uint32_t crc = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
};

// Null when the file cannot be opened or is not a zip archive.
jArchiveHandle jOpenArchive(std::u16string_view path);
// Reads count bytes of the archive's file from offset (bytes from the file's start) into buffer,
// beside the unzip library, whose own reading stays where it was: stored entries are read this
// way straight into their destination. False unless all count bytes were read.
bool jReadArchiveFile(jArchiveHandle archive, uint64_t offset, void* buffer, size_t count);
// The archive's file, for mapping a stored entry's bytes in place (jMappedFile::OpenRange); null
// for no archive. It stays the archive's: closed with it.
std::FILE* jArchiveFile(jArchiveHandle archive);
// Accepts null.
void jCloseArchive(jArchiveHandle archive);
// From now on the archive finds an entry by walking its central directory, a piece at a time,
// to the first of that name, instead of indexing the whole directory at its first look-up: for
// an archive of which a few entries near the directory's start are read once (a map's catalog
// and coverage, for the map table). Accepts null.
void jFindArchiveEntriesByWalk(jArchiveHandle archive);
// Whether the archive's file is no longer what it was when the archive was opened: cut short,
// written over (another size or modification time), or its path now names another file or
// none. Two system calls, cheap enough for every frame. False for null or an archive whose file
// could not be looked at when it opened.
bool jArchiveFileChanged(jArchiveHandle archive);
// The path the archive was opened from (UTF-8), for log lines; empty when unknown.
std::string jArchivePathForLog(jArchiveHandle archive);
// Makes the entry whose name equals name (ASCII letters compared without regard to case) the
// current entry. False when there is none; the current entry is then unchanged.
bool jLocateArchiveEntry(jArchiveHandle archive, std::string_view name);
// Header of the current entry; false when the archive has no current entry.
bool jGetCurrentEntryInfo(jArchiveHandle archive, jArchiveEntryInfo& info);
// Walks the entries in the archive's own order: the first, then each next one. False when there
// is none (an empty archive, or past the last entry).
bool jGoToFirstArchiveEntry(jArchiveHandle archive);
bool jGoToNextArchiveEntry(jArchiveHandle archive);
// The current entry's 8-bit name as stored (at most kMaxArchiveNameBytes); false without one.
constexpr size_t kMaxArchiveNameBytes = 255;
bool jGetCurrentEntryName(jArchiveHandle archive, std::string& name);
