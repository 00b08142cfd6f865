/*
 * Fills the host's delete question with a node's name, and turns the unnamed-point text into empty
 * text for editing.
 */
#include "ui/screens/routes/RouteRows.h"

#include "engine/core/points/jPointList.h"
#include "host/DeviceDependent.h"
#include "host/ShellHost.h"

namespace screens {
namespace route_rows {

constexpr uint32_t kOkCancelExclamation = 49;
constexpr int kAnswerOk = 1;

}  // namespace route_rows

bool ConfirmDelete(std::u16string_view name) {
  std::u16string text = shellbase::GetDeleteConfirmFormat();
  // Only the first %s takes the name; a format without one is shown without the name.
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, name);
  return shellbase::Host().ShowMessage(text, route_rows::kOkCancelExclamation) ==
         route_rows::kAnswerOk;
}

std::u16string EditableName(std::u16string_view name) {
  return name == kUnnamedPointText ? std::u16string() : std::u16string(name);
}

}  // namespace screens
