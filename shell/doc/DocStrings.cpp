#include "shell/doc/DocStrings.h"

#include <array>
#include <string_view>

namespace shell {

namespace {
struct DocString {
  uint32_t id;
  std::u16string_view text;
};

// GPS connection failure (English 143, Russian 144).
constexpr std::array<DocString, 2> kDocStrings = {{
    {143, u"Cannot open COM-port"},
    {144, u"Невозможно открыть COM-порт"},  // the project's own Russian
}};
}  // namespace

std::optional<std::u16string> FindDocString(uint32_t id) {
  for (const DocString& entry : kDocStrings) {
    if (entry.id == id) return std::u16string(entry.text);
  }
  return std::nullopt;
}

}  // namespace shell
