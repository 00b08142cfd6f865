/*
 * Narrows folder scans to map files, then picks which of them to open and where the first view
 * goes, using a fixed list of named files in priority order.
 */
#include "shell/startup/StartupMaps.h"

#include <array>
#include <string_view>

#include "platform/files/FolderScan.h"

namespace shell {

namespace {

constexpr std::u16string_view kMapExtension = u".dcm";
constexpr size_t kMinMapNameChars = 5;

enum NamedMap { k78spb, k47len, k77mos, k50mos, kEurasia, kNamedMaps };
constexpr std::array<std::u16string_view, kNamedMaps> kNamedMapFiles = {
    u"78spb.dcm", u"47len.dcm", u"77mos.dcm", u"50mos.dcm", u"eurasia.dcm"};

// The two capitals' centres, radians.
constexpr jGeoPoint kMoscowCentre{0.9730610609, 0.6566462891};
constexpr jGeoPoint kPetersburgCentre{1.0461820314, 0.5292247921};

// Only ASCII capitals are folded, so "78SPB.DCM" matches, but letters of other scripts must match
// exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  if (text.size() < tail.size()) return false;
  const std::u16string_view end = text.substr(text.size() - tail.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (Lower(end[i]) != Lower(tail[i])) return false;
  }
  return true;
}

std::u16string_view FileName(std::u16string_view path) {
  // Both slash kinds end the folder part.
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::u16string> ScanMapFolders(const std::vector<std::u16string>& folders) {
  std::vector<std::u16string> maps;
  for (const std::u16string& folder : folders) {
    for (std::u16string& path : platform::ScanFolder(folder)) {
      const std::u16string_view name = FileName(path);
      // Requiring at least five characters means something precedes ".dcm". The count limit
      // applies across all folders together.
      if (name.size() >= kMinMapNameChars && EndsWithNoCase(name, kMapExtension)) {
        maps.push_back(std::move(path));
        if (maps.size() >= platform::kMaxScanFiles) return maps;
      }
    }
  }
  return maps;
}

StartupMapChoice ChooseStartupMaps(const std::vector<std::u16string>& found) {
  std::array<int64_t, kNamedMaps> kept;
  kept.fill(-1);
  // Walking backwards and keeping only the first hit for each name leaves each named map at its
  // last position in found. Requiring equal length turns the end test into a whole-name match that
  // ignores case.
  for (size_t i = found.size(); i-- > 0;) {
    const std::u16string_view name = FileName(found[i]);
    for (size_t n = 0; n < kNamedMaps; ++n) {
      if (kept[n] < 0 && name.size() == kNamedMapFiles[n].size() &&
          EndsWithNoCase(name, kNamedMapFiles[n])) {
        kept[n] = static_cast<int64_t>(i);
      }
    }
  }

  StartupMapChoice choice;
  bool anyNamed = false;
  for (int64_t index : kept) anyNamed = anyNamed || index >= 0;
  // The output keeps the order of found rather than the order of the name list, and stops at
  // kMaxStartupMaps.
  for (size_t i = 0; i < found.size() && choice.maps.size() < kMaxStartupMaps; ++i) {
    bool keep = !anyNamed;
    for (int64_t index : kept) keep = keep || index == static_cast<int64_t>(i);
    if (keep) choice.maps.push_back(found[i]);
  }
  if (!anyNamed) return choice;

  choice.namedView = true;
  // The first match in this chain sets the view. If "78spb.dcm" and "47len.dcm" are both present,
  // the result is 500000 over kPetersburgCentre; "eurasia.dcm" alone gives 2000000 over
  // kMoscowCentre.
  if (kept[k50mos] >= 0) {
    choice.scale = 1000000.0;
    choice.centre = kMoscowCentre;
  } else if (kept[k77mos] >= 0) {
    choice.scale = 200000.0;
    choice.centre = kMoscowCentre;
  } else if (kept[k47len] >= 0) {
    choice.scale = 500000.0;
    choice.centre = kPetersburgCentre;
  } else if (kept[k78spb] >= 0) {
    choice.scale = 200000.0;
    choice.centre = kPetersburgCentre;
  } else {
    choice.scale = 2000000.0;
    choice.centre = kMoscowCentre;
  }
  return choice;
}

}  // namespace shell
