// Chart memory images (format in jChartImage.h) and the release of a chart's body: SaveImage,
// OpenImage, Close and ResetMapping.
#include "engine/map/chart/jChartImage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/core/jAlloc.h"
#include "engine/core/text/jErrorLog.h"
#include "engine/core/text/jErrorLogSubject.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"
#include "engine/map/jMappedFile.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/Text.h"

static_assert(kImageSectionCount == kChartSectionCount);
static_assert(kImageHeaderBlockSize == kChartHeaderBlockSize);
static_assert(kImageHeaderSumAt == kImageOffsetsAt + 4 * kImageSectionCount);
static_assert(kImageHeaderSize == kImageBodySumAt + 4);

namespace {

// A dated line about a rejected image; the path is written as UTF-8.
void LogImage(const char16_t* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogImage(const char16_t* path, const char* format, ...) {
  char reason[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  try {
    jErrorLogDated("memory image %s: %s", platform::Utf16ToUtf8(path).c_str(), reason);
  } catch (...) {
    // No memory for the path text: the line is lost, the result still tells.
  }
}

}  // namespace

// ---- The header: writer and reader side by side ----

void jEncodeImageHeader(const jChartImageHeader& header, uint8_t out[kImageHeaderSize]) {
  std::memset(out, 0, kImageHeaderSize);
  std::memcpy(out + kImageMagicAt, kImageMagic, sizeof kImageMagic);
  WriteU32LE(out + kImageIdentifierAt, header.identifier);
  WriteU32LE(out + kImageReservedAt, header.reserved);
  WriteU32LE(out + kImageBodySizeAt, header.bodySize);
  std::memcpy(out + kImageHeaderBlockAt, header.headerBlock, kImageHeaderBlockSize);
  std::memcpy(out + kImageDatumAt, header.datumName, kDatumNameSize);
  WriteU16LE(out + kImageKindAt, header.projectionKind);
  const double projection[kImageProjectionDoubles] = {
      header.anchorLatitude, header.anchorLongitude, header.scale, header.trueScaleLatitude,
      header.pixelsPerMm,
      header.scale,  // kept as a second copy of the scale; never read back
      0.0};
  for (int i = 0; i < kImageProjectionDoubles; ++i) {
    WriteF64LE(out + kImageProjectionAt + 8 * i, projection[i]);
  }
  for (int i = 0; i < 4; ++i) WriteF64LE(out + kImagePixelBoxAt + 8 * i, header.pixelBox[i]);
  for (int i = 0; i < kImageSectionCount; ++i) {
    WriteU32LE(out + kImageCountsAt + 4 * i, header.counts[i]);
    WriteU32LE(out + kImageOffsetsAt + 4 * i, header.offsets[i]);
  }
  WriteU32LE(out + kImageHeaderSumAt, header.headerSum);
  WriteU32LE(out + kImageBodySumAt, header.bodySum);
}

void jDecodeImageHeader(const uint8_t in[kImageHeaderSize], jChartImageHeader& header) {
  header.identifier = ReadU32LE(in + kImageIdentifierAt);
  header.reserved = ReadU32LE(in + kImageReservedAt);
  header.bodySize = ReadU32LE(in + kImageBodySizeAt);
  std::memcpy(header.headerBlock, in + kImageHeaderBlockAt, kImageHeaderBlockSize);
  std::memcpy(header.datumName, in + kImageDatumAt, kDatumNameSize);
  header.projectionKind = ReadU16LE(in + kImageKindAt);
  header.anchorLatitude = ReadF64LE(in + kImageProjectionAt);
  header.anchorLongitude = ReadF64LE(in + kImageProjectionAt + 8);
  header.scale = ReadF64LE(in + kImageProjectionAt + 16);
  header.trueScaleLatitude = ReadF64LE(in + kImageProjectionAt + 24);
  header.pixelsPerMm = ReadF64LE(in + kImageProjectionAt + 32);
  for (int i = 0; i < 4; ++i) header.pixelBox[i] = ReadF64LE(in + kImagePixelBoxAt + 8 * i);
  for (int i = 0; i < kImageSectionCount; ++i) {
    header.counts[i] = ReadU32LE(in + kImageCountsAt + 4 * i);
    header.offsets[i] = ReadU32LE(in + kImageOffsetsAt + 4 * i);
  }
  header.headerSum = ReadU32LE(in + kImageHeaderSumAt);
  header.bodySum = ReadU32LE(in + kImageBodySumAt);
}

bool jImageMagicMatches(const uint8_t in[kImageHeaderSize]) {
  return std::memcmp(in + kImageMagicAt, kImageMagic, sizeof kImageMagic) == 0;
}

uint32_t jImageHeaderSum(const uint8_t header[kImageHeaderSize]) {
  uint32_t sum = ReadU32LE(header + kImageBodySizeAt);
  for (int i = 0; i < kDatumNameSize; ++i) sum += header[kImageDatumAt + i];
  sum += ReadU16LE(header + kImageKindAt);
  // The projection block, the pixel box, the counts and the offsets lie end to end.
  for (size_t at = kImageProjectionAt; at < kImageHeaderSumAt; at += 4) sum += ReadU32LE(header + at);
  return sum;
}

uint32_t jImageBodySum(const uint8_t* body, size_t size) {
  // Eight bytes at a time: the even and the odd bytes of a 64-bit word are added into four
  // 16-bit lanes, which are folded into the sum before they can overflow. The result is the
  // plain byte-by-byte sum; opening an image of many megabytes spends most of its time here.
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr size_t kWordsPerFold = 128;  // 128 * 2 * 255 fits a 16-bit lane
  uint32_t sum = 0;
  size_t i = 0;
  while (size - i >= 8) {
    const size_t words = (size - i) / 8 < kWordsPerFold ? (size - i) / 8 : kWordsPerFold;
    uint64_t lanes = 0;
    for (size_t w = 0; w < words; ++w, i += 8) {
      uint64_t word;
      std::memcpy(&word, body + i, sizeof word);
      lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
    }
    sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) +
                                 ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
  }
  for (; i < size; ++i) sum += body[i];
  return sum;
}

std::u16string jChartImagePath(std::u16string_view mapPath) {
  std::u16string path(platform::FolderPart(mapPath));
  path += platform::MapStem(mapPath);
  path += kImageSuffix;
  return path;
}

// ---- jChart: images and release ----

int jChart::SaveImage(const char16_t* path, uint32_t identifier) {
  if (path == nullptr || *path == u'\0' || !IsLoaded()) return kChartReadError;
  if (m_projection == nullptr || m_projection->Kind() != kMercatorProjectionKind) {
    return kChartWrongKind;
  }
  jChartImageHeader header;
  header.identifier = identifier;
  header.bodySize = m_bodySize;
  std::memcpy(header.headerBlock, m_headerBlock, kImageHeaderBlockSize);
  std::memcpy(header.datumName, m_projection->DatumName(), kDatumNameSize);
  header.projectionKind = m_projection->Kind();
  m_projection->GetAnchorPoint(header.anchorLatitude, header.anchorLongitude);
  header.scale = m_projection->Scale();
  header.trueScaleLatitude = m_projection->TrueScaleLatitude();
  header.pixelsPerMm = m_projection->PixelsPerMm();
  const jPixelBox box = m_projection->GetPixelBox();
  header.pixelBox[0] = box.x0;
  header.pixelBox[1] = box.y0;
  header.pixelBox[2] = box.x1;
  header.pixelBox[3] = box.y1;
  const jChartLayout layout = Layout();
  for (int i = 0; i < kImageSectionCount; ++i) {
    header.counts[i] = layout.counts[i];
    header.offsets[i] = layout.counts[i] != 0 ? layout.offsets[i] + kImageOffsetBias : 0;
  }
  uint8_t raw[kImageHeaderSize];
  jEncodeImageHeader(header, raw);
  header.headerSum = jImageHeaderSum(raw);
  header.bodySum = jImageBodySum(m_body, m_bodySize);
  jEncodeImageHeader(header, raw);

  try {
    // Written beside the target and renamed over it: a reader never maps half an image, and a
    // failed save leaves nothing behind.
    platform::AtomicFileWriter writer(path);
    if (!writer.IsOpen()) return kChartReadError;
    const bool written =
        writer.Write(std::string_view(reinterpret_cast<const char*>(raw), kImageHeaderSize)) &&
        (m_bodySize == 0 ||
         writer.Write(std::string_view(reinterpret_cast<const char*>(m_body), m_bodySize)));
    if (!written || !writer.Commit()) return kChartReadError;
  } catch (...) {
    return kChartReadError;  // no memory for the path texts
  }
  return kChartOk;
}

int jChart::OpenImage(const char16_t* path, uint32_t identifier) {
  // The chart holds the image afterwards, or nothing.
  Close();
  if (path == nullptr || *path == u'\0') return kChartCannotOpen;

  // The size first: it bounds everything below, and a file too short to be an image is never
  // opened (a pipe in its place cannot block the read).
  const int64_t fileSize = platform::FileSize(path);
  if (fileSize < 0) return kChartCannotOpen;
  if (fileSize < static_cast<int64_t>(kImageHeaderSize)) {
    LogImage(path, "short header (%lld bytes)", static_cast<long long>(fileSize));
    jRefuse(jChartRefusal::kShortHeader, fileSize);
    return kChartReadError;
  }
  uint8_t raw[kImageHeaderSize];
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return kChartCannotOpen;
  const size_t got = std::fread(raw, 1, kImageHeaderSize, file);
  std::fclose(file);
  if (got != kImageHeaderSize) {
    LogImage(path, "short header (%zu bytes read)", got);
    jRefuse(jChartRefusal::kShortHeader, got);
    return kChartReadError;
  }

  jChartImageHeader header;
  jDecodeImageHeader(raw, header);
  // A stale image (its map was replaced) is expected, not a fault: no log line.
  if (header.identifier != identifier) return kChartWrongKind;
  if (!jImageMagicMatches(raw) || header.reserved != 0) {
    LogImage(path, "not a memory image: bytes 0x%02X 0x%02X 0x%02X 0x%02X, reserved %u", raw[0],
             raw[1], raw[2], raw[3], header.reserved);
    jRefuse(jChartRefusal::kBadMagic,
            uint32_t{raw[0]} << 24 | uint32_t{raw[1]} << 16 | uint32_t{raw[2]} << 8 | raw[3],
            header.reserved);
    return kChartBadFormat;
  }
  if (header.projectionKind != kMercatorProjectionKind) {
    LogImage(path, "projection kind %u, expected %u", header.projectionKind,
             static_cast<unsigned>(kMercatorProjectionKind));
    jRefuse(jChartRefusal::kWrongProjection, header.projectionKind, kMercatorProjectionKind);
    return kChartWrongKind;
  }
  if (const uint32_t sum = jImageHeaderSum(raw); sum != header.headerSum) {
    LogImage(path, "header sum 0x%08X, the header adds up to 0x%08X", header.headerSum, sum);
    jRefuse(jChartRefusal::kHeaderSum, header.headerSum, sum);
    return kChartBadFormat;
  }
  jChartLayout layout;
  for (int i = 0; i < kImageSectionCount; ++i) {
    layout.counts[i] = header.counts[i];
    if (header.counts[i] == 0) continue;
    if (header.offsets[i] < kImageOffsetBias) {
      LogImage(path, "section %d has no place: offset %u, at least %u", i, header.offsets[i],
               kImageOffsetBias);
      jRefuse(jChartRefusal::kSectionWithoutPlace, i, header.offsets[i], kImageOffsetBias);
      return kChartBadFormat;
    }
    layout.offsets[i] = header.offsets[i] - kImageOffsetBias;
  }

  const uint64_t mappedSize = uint64_t{kImageHeaderSize} + header.bodySize;
  if (static_cast<uint64_t>(fileSize) < mappedSize) {
    LogImage(path, "short body (%lld of %llu bytes)", static_cast<long long>(fileSize),
             static_cast<unsigned long long>(mappedSize));
    jRefuse(jChartRefusal::kShortBody, fileSize, mappedSize);
    return kChartNoMemory;
  }
  m_mappedFile = new (std::nothrow) jMappedFile;
  if (m_mappedFile == nullptr) return kChartNoMemory;
  auto* view = static_cast<uint8_t*>(m_mappedFile->Open(mappedSize, path, false));
  if (view == nullptr) {
    Close();
    return kChartNoMemory;
  }
  uint8_t* body = view + kImageHeaderSize;
  if (const uint32_t sum = jImageBodySum(body, header.bodySize); sum != header.bodySum) {
    LogImage(path, "body sum 0x%08X, the body adds up to 0x%08X", header.bodySum, sum);
    jRefuse(jChartRefusal::kBodySum, header.bodySum, sum);
    Close();
    return kChartBadSum;
  }

  m_body = body;
  m_bodySize = header.bodySize;
  std::string problem;
  if (!SetLayout(layout, &problem)) {
    LogImage(path, "a section lies outside the body of %u bytes: %s", header.bodySize,
             problem.c_str());
    Close();
    return kChartBadFormat;
  }
  // The check's own line names the reference; the subject names the image.
  int checked = kChartOk;
  {
    jErrorLogSubject subject("memory image %s", platform::Utf16ToUtf8(path).c_str());
    checked = ValidateReferences();
  }
  if (checked != kChartOk) {
    Close();
    return checked;
  }
  try {
    m_projection = std::make_unique<jMercatorProjection>(header.trueScaleLatitude, header.scale,
                                                         header.pixelsPerMm, header.datumName);
  } catch (...) {
    Close();
    return kChartNoMemory;
  }
  m_projection->SetParameters(0.0, 0.0, header.anchorLatitude, header.anchorLongitude);
  m_projection->SetPixelBox(header.pixelBox[0], header.pixelBox[1], header.pixelBox[2],
                            header.pixelBox[3]);
  std::memcpy(m_headerBlock, header.headerBlock, kChartHeaderBlockSize);
  m_storage = kChartLoaded;
  return kChartOk;
}

void jChart::Close() {
  if (m_mappedFile != nullptr) {
    // Without an open mapping the body, if any, is an engine heap block.
    if (m_mappedFile->Close() == 0 && m_body != nullptr) jFree(m_body, kChartAllocName, __LINE__);
    delete m_mappedFile;
  } else if (m_body != nullptr) {
    jFree(m_body, kChartAllocName, __LINE__);
  }
  ResetFields();
}

bool jChart::ResetMapping() {
  // A body that lives in the old mapping cannot outlive it, and the next read replaces the
  // body anyway: whatever the chart holds goes first.
  Close();
  m_mappedFile = new (std::nothrow) jMappedFile;
  return m_mappedFile != nullptr;
}
