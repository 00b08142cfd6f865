// What the update download does with a package the server sends: files are stored in the
// program folder only under a plain name that ends in ".jam" or ".prod.upd", only when their
// bytes are a whole file of that kind, and always whole: written to a temporary file beside the
// target, stamped with the package time, then renamed over the old file. Anything refused or
// failed leaves the old file as it was. Notices become texts for the caller, bounded in number
// and length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/update/jJamFormat.h"
#include "engine/map/update/jUpdateOverlays.h"
#include "traffic/wire/CFilePackage.h"

namespace traffic {

// The two kinds' name endings are the engine's kJamSuffix and kProductUpdateSuffix.
// A stored name is at most this many bytes of UTF-8.
inline constexpr size_t kMaxPackageNameBytes = 255;
// A conversation keeps at most this many notices, each of at most this many characters.
inline constexpr size_t kMaxNotices = 32;
inline constexpr size_t kMaxNoticeChars = 4096;

enum class PackageKind { kNone, kJam, kProductUpdate };

// The kind a name ends in (any letter case), or kNone.
PackageKind KindOfPackageName(std::u16string_view name);
// A name that can only mean a file in the program folder: 1 to kMaxPackageNameBytes bytes of
// UTF-8, no '/', '\', NUL or other control character, no leading '.', and a known kind. Sets
// *reason when it is not.
bool IsStorablePackageName(std::u16string_view name, std::string* reason);
// Whether data is a whole file of the kind (a jam file that parses within the loader's size
// limit, an update file whose lists are all there). Sets *reason when it is not.
bool IsWholePackageFile(PackageKind kind, const std::vector<uint8_t>& data, std::string* reason);

// The map a received name is for: the name less its kind's suffix equals the map's stem in
// any letter case (the first map is asked first; an empty stem is no map).
enum class PackageMap { kNone, kFirst, kSecond };
PackageMap MapOfPackageName(std::u16string_view name, std::u16string_view firstStem,
                            std::u16string_view secondStem);
// The name a package is stored under. A name of a map's file is spelt as the loaders look for
// it, the map's own stem and the kind's suffix as written above ("DEMOCITY.JAM" for the map
// democity.dcm is stored as "democity.jam"); mapStem empty: the name as it came.
std::u16string StoredPackageName(std::u16string_view name, std::u16string_view mapStem);

// Stores the package as folder + storedName: checked (the name as sent, the stored name and
// the bytes), written whole, stamped with the package time (UTC), then renamed over any
// earlier file. False with a reason when it was refused or could not be written; the earlier
// file is then untouched.
bool StoreReceivedFile(std::u16string_view folder, const CFilePackage& package,
                       std::u16string_view storedName, std::string* reason);

// The notice text of a package's data: UTF-16LE up to the first NUL character or the end (an
// odd last byte is dropped), cut to kMaxNoticeChars characters (*cut tells).
std::u16string NoticeText(const std::vector<uint8_t>& data, bool* cut);

}  // namespace traffic
