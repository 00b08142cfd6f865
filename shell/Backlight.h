// The process-wide hold on the backlight ("BKL1:" at full power) while the GPS runs, so that the
// screen stays lit during a drive. One handle: a second hold keeps the first.
#pragma once

namespace shell {

inline constexpr char16_t kBacklightDevice[] = u"BKL1:";

void HoldBacklight();
void ReleaseBacklight();
bool BacklightHeld();

}  // namespace shell
