/*
 * Checks and stores files received from the update download, and decodes notice texts. A name is
 * first classified by its suffix, then checked as a plain file name. The bytes are then checked by
 * the jam parser or the update reader for that kind. Only after that is an atomic writer opened on
 * folder plus stored name, filled, stamped and committed. MapOfPackageName and StoredPackageName
 * let the caller rename a map's file to the map's own stem before storing, and no state is kept
 * between calls.
 */
#include "traffic/wire/ReceivedPackage.h"

#include <string_view>

#include "engine/draw/jams/jJamLoader.h"
#include "engine/map/update/jJamFile.h"
#include "engine/map/update/jUpdateFile.h"
#include "platform/files/File.h"
#include "platform/Text.h"

namespace traffic {

namespace {

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  // The length test comes first so that substr never starts before the text; a suffix longer than
  // the text is simply no match.
  return text.size() >= suffix.size() &&
         platform::EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string_view SuffixOf(PackageKind kind) {
  switch (kind) {
    case PackageKind::kJam: return kJamSuffix;
    case PackageKind::kProductUpdate: return kProductUpdateSuffix;
    case PackageKind::kNone: break;
  }
  // kNone gives the empty view, whose size of 0 tells MapOfPackageName that the name has no known
  // kind.
  return {};
}

// A stored file is a user file of the program folder, readable like the maps beside it.
constexpr unsigned kStoredFileMode = 0644;

}  // namespace

PackageKind KindOfPackageName(std::u16string_view name) {
  // The update suffix is tried first, so a name that ends in both counts as an update.
  if (EndsWithNoCase(name, kProductUpdateSuffix)) return PackageKind::kProductUpdate;
  if (EndsWithNoCase(name, kJamSuffix)) return PackageKind::kJam;
  return PackageKind::kNone;
}

bool IsStorablePackageName(std::u16string_view name, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  if (name.empty()) return refuse("the name is empty");
  // This also refuses "." and "..".
  if (name.front() == u'.') return refuse("the name begins with '.'");
  for (const char16_t c : name) {
    if (c == u'/' || c == u'\\') return refuse("the name holds a path separator");
    // Below 0x20 covers NUL. The length limit is checked after these, on the UTF-8 form, so 128
    // characters of two UTF-8 bytes each (256 bytes) are refused.
    if (c < 0x20 || c == 0x7F) return refuse("the name holds a control character");
  }
  if (platform::Utf16ToUtf8(name).size() > kMaxPackageNameBytes) {
    return refuse("the name is longer than 255 bytes");
  }
  if (KindOfPackageName(name) == PackageKind::kNone) {
    return refuse("the name ends in neither .jam nor .prod.upd");
  }
  return true;
}

bool IsWholePackageFile(PackageKind kind, const std::vector<uint8_t>& data, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  if (kind == PackageKind::kJam) {
    // The size is checked before parsing, so an oversized file never reaches the parser.
    if (data.size() > static_cast<uint64_t>(kMaxJamFileBytes)) {
      if (reason != nullptr) {
        *reason = "the jam file is too large: " + std::to_string(data.size()) + " bytes, at most " +
                  std::to_string(kMaxJamFileBytes);
      }
      return false;
    }
    // The parser logs what it found wrong.
    jJamFile jams;
    // Parse returns 0 on failure; the parsed content is thrown away and only the verdict is kept.
    if (jams.Parse(data.data(), data.size()) == 0) return refuse("the jam file does not parse");
    return true;
  }
  if (kind == PackageKind::kProductUpdate) {
    // Any result but kRead refuses the file.
    if (CheckUpdateBytes(data.data(), data.size()) != jUpdateRead::kRead) {
      if (reason != nullptr) {
        *reason = "the update file of " + std::to_string(data.size()) +
                  " bytes is truncated or malformed (its lists pass its end)";
      }
      return false;
    }
    return true;
  }
  return refuse("not a kind of file the program keeps");
}

PackageMap MapOfPackageName(std::u16string_view name, std::u16string_view firstStem,
                            std::u16string_view secondStem) {
  // Example: "DEMOCITY.JAM" minus the jam suffix's length leaves "DEMOCITY", which matches a first
  // stem "democity" in any case and gives kFirst.
  const size_t suffix = SuffixOf(KindOfPackageName(name)).size();
  if (suffix == 0) return PackageMap::kNone;
  const std::u16string_view base = name.substr(0, name.size() - suffix);
  // Empty stems are skipped so that a name that is only the suffix, with an empty base, matches no
  // map.
  if (!firstStem.empty() && platform::EqualsNoCase(base, firstStem)) return PackageMap::kFirst;
  if (!secondStem.empty() && platform::EqualsNoCase(base, secondStem)) return PackageMap::kSecond;
  return PackageMap::kNone;
}

std::u16string StoredPackageName(std::u16string_view name, std::u16string_view mapStem) {
  const PackageKind kind = KindOfPackageName(name);
  if (mapStem.empty() || kind == PackageKind::kNone) return std::u16string(name);
  std::u16string stored(mapStem);
  stored.append(SuffixOf(kind));
  return stored;
}

bool StoreReceivedFile(std::u16string_view folder, const CFilePackage& package,
                       std::u16string_view storedName, std::string* reason) {
  // The name as sent is checked too, so a package whose own name is unsafe is refused even when
  // the caller renames it. The kind and byte checks use the stored name.
  if (!IsStorablePackageName(package.name, reason)) return false;
  if (!IsStorablePackageName(storedName, reason)) return false;
  if (!IsWholePackageFile(KindOfPackageName(storedName), package.data, reason)) return false;
  // The folder is joined to the name as it is, so it must already end in a separator.
  platform::AtomicFileWriter writer(std::u16string(folder) + std::u16string(storedName),
                                    kStoredFileMode);
  // Every failure after the writer exists abandons it, which leaves any earlier file in place.
  auto fail = [&](const char* why) {
    if (reason != nullptr) *reason = why;
    writer.Abandon();
    return false;
  };
  if (!writer.IsOpen()) return fail("the temporary file cannot be created");
  const std::string_view bytes(reinterpret_cast<const char*>(package.data.data()), package.data.size());
  if (!writer.Write(bytes)) return fail("the file cannot be written");
  if (!writer.SetTimes(package.timeUtc)) return fail("the file's times cannot be set");
  // Commit comes last: the times are set on the temporary file, and only a fully written and
  // stamped file reaches the target name.
  if (!writer.Commit()) return fail("the file cannot replace the earlier one");
  return true;
}

std::u16string NoticeText(const std::vector<uint8_t>& data, bool* cut) {
  std::u16string text;
  if (cut != nullptr) *cut = false;
  // The test i + 1 < size drops an odd last byte. Each pair is low byte then high byte, so 48 00
  // 69 00 gives "Hi".
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    // The cut flag is raised only when another non-NUL character follows the kMaxNoticeChars
    // already kept; a text of exactly that length ends with it false.
    if (text.size() == kMaxNoticeChars) {
      if (cut != nullptr) *cut = true;
      break;
    }
    text.push_back(c);
  }
  return text;
}

}  // namespace traffic
