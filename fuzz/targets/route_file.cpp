// Route files: ".way" route lines (parsed as the loader parses them) and "routes.dat", the
// saved-route groups, read into a list and saved again.
#include "engine/draw/route/jRouteLineFile.h"
#include "engine/draw/route/jRouteList.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<jGeoPoint> points;
  if (ParseRouteFile(fuzz::AsText(data, size), points)) FormatRouteFile(points.data(), static_cast<int32_t>(points.size()));
  const std::u16string path = fuzz::WriteScratchFile(u"routes.dat", data, size);
  jRouteList* head = nullptr;
  if (jRouteList::Load(path, head) == 1) jRouteList::Save(path, head, 1251);
  FreeRouteList(head);
  return 0;
}
