/*
 * Carries out the shared helpers: point comparison, box filling, code-page conversions handed
 * straight to the platform text layer, and the interface code page kept in one process-wide atomic
 * value.
 */
#include "engine/core/jHelpers.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "platform/Text.h"

namespace {

// Relaxed loads and stores suffice because the code page is a lone integer; no other data is
// published along with it.
std::atomic<int> g_uiCodePage{platform::kCodePageWestern};

}  // namespace

bool PointsEqual(const jPoint& p, const jPoint& q) { return p.x == q.x && p.y == q.y; }

void MakeBox(jBox& box, int32_t a, int32_t b, int32_t c, int32_t d) {
  box.left = a;
  box.top = b;
  box.right = c;
  box.bottom = d;
}

int ToWideCharsCp(int codePage, const char* text, int length, char16_t* out, int capacity) {
  return platform::MultiByteToWide(codePage, text, length, out, capacity);
}

int ToNarrowCharsCp(int codePage, const char16_t* text, int length, char* out, int capacity) {
  return platform::WideToMultiByte(codePage, text, length, out, capacity);
}

int GetUiCodePage() { return g_uiCodePage.load(std::memory_order_relaxed); }

bool SetUiCodePage(int codePage) {
  // Only the two supported code pages are accepted; anything else returns false without touching
  // the stored value.
  if (codePage != platform::kCodePageCyrillic && codePage != platform::kCodePageWestern) {
    return false;
  }
  g_uiCodePage.store(codePage, std::memory_order_relaxed);
  return true;
}
