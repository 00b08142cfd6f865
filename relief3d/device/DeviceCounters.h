// What a software device has done, for tests and benchmarks: counters since creation and an
// optional log of draw calls with the state each one ran under.
#pragma once

#include <cstdint>

#include "relief3d/device/DeviceTypes.h"

namespace relief3d::device {

class SoftTexture;

struct DeviceCounters {
  uint64_t calls = 0;  // every device call made
  uint64_t primitives = 0;  // primitives of accepted draws
  uint64_t trianglesRasterised = 0;  // triangles that reached the rasteriser after clipping
  uint64_t pixelsWritten = 0;
  uint64_t trianglesBehind = 0;  // rasterised triangles left out whole, behind the depth tiles
  uint64_t drawsBehind = 0;      // draws left out whole before their triangles: every vertex behind
  uint64_t refusedCalls = 0;
  uint64_t droppedTriangles = 0;  // bad indices, non-finite or huge vertices
};

struct DrawLogEntry {
  uint32_t type = 0;
  bool indexed = false;
  uint32_t first = 0;  // start vertex, or start index when indexed
  uint32_t primitiveCount = 0;
  uint32_t vertexCount = 0;  // vertices read, or the indexed call's vertex range
  const SoftTexture* texture = nullptr;
  Material material;
  uint32_t alphaBlend = 0;
  uint32_t lighting = 0;
  uint32_t cullMode = 0;
  DeviceVector worldTranslation;
};

}  // namespace relief3d::device
