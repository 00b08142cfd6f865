/*
 * Builds the single base template once, on first use, with no title and no controls, sized to the
 * reference width by four thirds of it; the lookup by id returns it or null.
 */
#include "shell/base/DialogTemplates.h"

#include "shell/base/DeviceDependent.h"

namespace shellbase {

const platform::fw::DialogTemplate& BaseDialogTemplate() {
  static const platform::fw::DialogTemplate base{
      static_cast<uint32_t>(kBaseDialogId), u"",
      platform::gdi::Rect{0, 0, kReferenceScreenPx, kReferenceScreenPx * 4 / 3}, {}};
  return base;
}

const platform::fw::DialogTemplate* FindDialogTemplate(int id) {
  if (id == kBaseDialogId) return &BaseDialogTemplate();
  return nullptr;
}

}  // namespace shellbase
