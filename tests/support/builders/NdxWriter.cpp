#include "tests/support/builders/NdxWriter.h"

#include "engine/core/jRouterTypes.h"

namespace testsupport {

namespace {

void U16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void U32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void Text(std::string& out, const std::string& text) {
  U16(out, static_cast<uint16_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
}

void Words(std::string& out, const std::vector<uint32_t>& words) {
  for (uint32_t word : words) U32(out, word);
}

std::vector<uint32_t> Copy(const void* words, size_t count) {
  const auto* source = static_cast<const uint32_t*>(words);
  return std::vector<uint32_t>(source, source + count);
}

}  // namespace

NdxArrays NdxArrays::Of(const jRouter& router) {
  NdxArrays arrays;
  const size_t n = router.roadCount;
  arrays.roadFeature = Copy(router.roadFeature, n);
  arrays.edges = Copy(router.edges, 3 * n);
  arrays.linkHeads = Copy(router.linkHeads, 2 * n);
  arrays.links = Copy(router.links, static_cast<size_t>(router.linkCount) + 5);
  return arrays;
}

std::string NdxWriter::Build() const {
  std::string out;
  U16(out, header.fileVersion);
  Text(out, header.title);
  Text(out, header.localTitle);
  Text(out, header.copyright);
  U16(out, header.version);
  U16(out, header.subversion);
  U32(out, header.scale);
  U16(out, header.codePage);
  const uint32_t links =
      arrays.links.size() >= 5 ? static_cast<uint32_t>(arrays.links.size() - 5) : 0;
  U32(out, roadCount.value_or(static_cast<uint32_t>(arrays.roadFeature.size())));
  U32(out, linkCount.value_or(links));
  Words(out, arrays.roadFeature);
  Words(out, arrays.edges);
  Words(out, arrays.linkHeads);
  Words(out, arrays.links);
  return out;
}

}  // namespace testsupport
