/*
 * Writes road-graph files field by field in the order the format fixes. NdxArrays::Of copies a
 * router's arrays as raw 32-bit words, so a test can change one word before building the file.
 */
#include "tests/support/builders/NdxWriter.h"

#include "engine/core/jLittleEndian.h"
#include "engine/core/jRouterTypes.h"

namespace testsupport {

namespace {

void Text(std::string& out, const std::string& text) {
  ::PutU16(out, static_cast<uint16_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
}

void Words(std::string& out, const std::vector<uint32_t>& words) {
  for (uint32_t word : words) ::PutU32(out, word);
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
  // The edges block holds 3N words: 2N edge words followed by the N road words that share that
  // allocation.
  arrays.edges = Copy(router.edges, 3 * n);
  arrays.linkHeads = Copy(router.linkHeads, 2 * n);
  // Five reserved links come before the counted ones.
  arrays.links = Copy(router.links, static_cast<size_t>(router.linkCount) + 5);
  return arrays;
}

std::string NdxWriter::Build() const {
  std::string out;
  ::PutU16(out, header.fileVersion);
  Text(out, header.title);
  Text(out, header.localTitle);
  Text(out, header.copyright);
  ::PutU16(out, header.version);
  ::PutU16(out, header.subversion);
  ::PutU32(out, header.scale);
  ::PutU16(out, header.codePage);
  // The link count leaves out the five reserved words. For example, 7 link words give a count of
  // 2, and fewer than 5 give 0.
  const uint32_t links =
      arrays.links.size() >= 5 ? static_cast<uint32_t>(arrays.links.size() - 5) : 0;
  ::PutU32(out, roadCount.value_or(static_cast<uint32_t>(arrays.roadFeature.size())));
  ::PutU32(out, linkCount.value_or(links));
  Words(out, arrays.roadFeature);
  Words(out, arrays.edges);
  Words(out, arrays.linkHeads);
  Words(out, arrays.links);
  return out;
}

}  // namespace testsupport
