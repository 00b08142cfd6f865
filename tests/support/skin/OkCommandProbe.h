// A skinned dialog that receives the OK command at its first timer tick once shown, as the
// device's action key sends it; tests read sentOk after the run.
#pragma once

#include <cstdint>

#include "platform/fw/Dialog.h"

namespace testsupport {

template <class DialogType>
class OkCommandProbe final : public DialogType {
 public:
  using DialogType::DialogType;
  void OnTimer(uint32_t id) override {
    if (!sentOk) {
      sentOk = true;
      this->OnCommand(platform::fw::kIdOk);
    }
    DialogType::OnTimer(id);
  }
  bool sentOk = false;
};

}  // namespace testsupport
