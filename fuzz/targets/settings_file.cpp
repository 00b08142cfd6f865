// The settings store's key files: read, a value of each type looked up and changed, written
// back and read again.
#include "fuzz/FuzzInput.h"
#include "platform/files/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RemoveScratchFile(u"Settings");
  const std::u16string path = fuzz::WriteScratchFile(u"Settings", data, size);
  platform::SettingsStore store(path);
  store.GetInt("Scale", 0);
  store.GetString("Login", u"");
  store.SetInt("Scale", store.GetInt("scale", 7) + 1);
  store.SetString("Login", u"user \"\\\n\u00e9");
  if (store.Flush()) {
    platform::SettingsStore again(path);
    again.GetString("login", u"");
  }
  return 0;
}
