#include "shell/VersionResource.h"

#include <utility>

#include "platform/Text.h"

#ifndef ORTNAV_VERSION
#define ORTNAV_VERSION "0.0"
#endif

namespace shell {
namespace {

const std::pair<std::u16string_view, std::u16string_view> kEntries[] = {
    {u"CompanyName", u"Zandro"},
    {u"FileDescription", u"Ortnav"},
    {u"ProductName", u"Trafeo@Brevmo"},
    {u"InternalName", u"Ortnav"},
};

}  // namespace

std::u16string GetVersionString(std::u16string_view key) {
  // One block here: the US-English one in the Windows Latin-1 code page.
  const std::u16string_view name = key;
  if (name == u"FileVersion" || name == u"ProductVersion") {
    return platform::Utf8ToUtf16(ORTNAV_VERSION);
  }
  for (const auto& [entry, value] : kEntries) {
    if (entry == name) return std::u16string(value);
  }
  return {};
}

}  // namespace shell
