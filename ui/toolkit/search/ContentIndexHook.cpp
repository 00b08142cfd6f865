/*
 * Forwards index refresh, add and remove requests to the single registered hook, which is not
 * owned here; refresh also requires a map context.
 */
#include "ui/toolkit/search/ContentIndexHook.h"

#include "host/DeviceDependent.h"

namespace toolkit {

namespace {
ContentIndexHook* g_hook = nullptr;
constexpr int32_t kResetIndex = 1;
}  // namespace

void SetContentIndexHook(ContentIndexHook* hook) { g_hook = hook; }

int32_t RefreshContentEnumerator() {
  if (g_hook && shellbase::HasMapContext()) g_hook->Refresh(kResetIndex);
  return 1;
}

int32_t ContentAddItem(std::u16string_view group, std::u16string_view text, void* first, void* second) {
  if (g_hook) g_hook->AddItem(group, text, first, second);
  return 1;
}

int32_t ContentRemoveItem(std::u16string_view group, std::u16string_view text) {
  if (g_hook) g_hook->RemoveItem(group, text);
  return 1;
}

}  // namespace toolkit
