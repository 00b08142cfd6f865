// The open zip archives of the skin: the pack "LangPack.rsr" beside the program, and any other
// archive a package path names. Each archive is opened once and kept by its full path (a
// relative path is taken from the program folder), so "LangPack.rsr\day/x.gif" and the pack's
// full path reach the same handle while another archive gets its own. One lock guards the
// handles and every read of an entry, since a minizip handle has one current entry. The first
// open installs these handles as host's pack-entry reader, so GIF loading reads through
// them too. CloseResourcePackage closes them all; the next use opens them again.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/map/jArchive.h"

namespace toolkit {

// The pack's file name in the program folder, and the archive part of its package paths.
inline constexpr char16_t kLangPackName[] = u"LangPack.rsr";

// The open archive for path (opened now when it is not yet), or null when it cannot be opened.
jArchiveHandle OpenResourcePackage(std::u16string_view path);
// Closes every open archive; 0.
int32_t CloseResourcePackage();
// The program folder without its final separator (follows `--folder`).
std::u16string GetProgramFolder();
// The key an archive path is kept under: absolute, '/' separators.
std::u16string ResourcePackageKey(std::u16string_view path);
// Held while a handle's current entry is moved or read.
std::unique_lock<std::recursive_mutex> LockResourcePackages();

// Reads entry of the archive at archivePath whole, as OpenGif's pack-entry reader does: 0, or
// 101 (no archive or entry), 109 (over maxBytes, before any allocation), 102 (short read).
int ReadResourceEntry(std::u16string_view archivePath, std::string_view entry, uint64_t maxBytes,
                      std::vector<uint8_t>& bytes);

}  // namespace toolkit
