// The toolkit's door to the address index of the application screens, which lie above it: the
// screens register a hook; without one the entry points do nothing and report 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolkit {

class ContentIndexHook {
 public:
  virtual ~ContentIndexHook() = default;
  virtual void Refresh(int32_t flags) = 0;
  virtual void AddItem(std::u16string_view group, std::u16string_view text, void* first,
                       void* second) = 0;
  virtual void RemoveItem(std::u16string_view group, std::u16string_view text) = 0;
};

// Null removes the hook.
void SetContentIndexHook(ContentIndexHook* hook);

// Resets the index (flag 1) when a map context exists; 1.
int32_t RefreshContentEnumerator();
int32_t ContentAddItem(std::u16string_view group, std::u16string_view text, void* first, void* second);
int32_t ContentRemoveItem(std::u16string_view group, std::u16string_view text);

}  // namespace toolkit
