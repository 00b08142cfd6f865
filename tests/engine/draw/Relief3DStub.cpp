// A stand-in for the 3D building library, built as a shared library for the binding's tests.
// It exports the sixteen entry points the navigator binds (not SetRotation, which the navigator
// never binds), each with a simple, recognisable answer, and counts the calls. Built a second
// time without PowerResume to show that binding is all or nothing. The Stub* exports let a test
// read the counts and choose the results.
#include <cstdint>
#include <cstring>

#include "engine/draw/scene3d/Relief3DExports.h"

// extern "C" keeps the names unmangled so the binding can find each export by its plain name, and
// default visibility exports it from the shared library.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A name's position here is its counter's index in g_calls. A call whose name is missing here is
// not counted, and StubCalls gives -1 for it.
const char* const kNames[] = {
    "Initialize",      "Uninitialize",   "GetViewPortSize", "SetProjection",
    "Get3DImage565",   "GetClipGeoArea", "GetClipHeight",   "SetClipUnits",
    "TransUnits",      "TransUnit",      "Trans3DUnit",     "TransInverseUnit",
    "ScalarViewLight", "SetMapNames",    "UnitToGeo",       "PowerResume"};
constexpr int kNameCount = sizeof(kNames) / sizeof(kNames[0]);

int g_calls[kNameCount] = {};
// These are what Initialize, SetProjection and the four point conversions return; StubReset sets
// each back to 1.
int32_t g_initializeResult = 1;
int32_t g_projectionResult = 1;
int32_t g_transResult = 1;
// Stays -1 until SetMapNames is called after a reset.
int32_t g_lastMapCount = -1;
float g_lastFieldOfView = 0.0f;
// At 2 bytes a pixel, Get3DImage565 needs 320 × 2 × 240 = 153600 bytes.
constexpr uint32_t kViewWidth = 320;
constexpr uint32_t kViewHeight = 240;

void Count(const char* name) {
  for (int i = 0; i < kNameCount; ++i) {
    if (std::strcmp(kNames[i], name) == 0) ++g_calls[i];
  }
}

}  // namespace

// Brings every counter and chosen result back to its start, so tests sharing one loaded copy begin
// alike.
STUB_EXPORT void StubReset() {
  for (int& calls : g_calls) calls = 0;
  g_initializeResult = 1;
  g_projectionResult = 1;
  g_transResult = 1;
  g_lastMapCount = -1;
  g_lastFieldOfView = 0.0f;
}

// Returning -1 for an unknown name tells it apart from an entry point never called, which gives 0.
STUB_EXPORT int32_t StubCalls(const char* name) {
  for (int i = 0; i < kNameCount; ++i) {
    if (std::strcmp(kNames[i], name) == 0) return g_calls[i];
  }
  return -1;
}

STUB_EXPORT void StubSetResults(int32_t initialize, int32_t projection, int32_t trans) {
  g_initializeResult = initialize;
  g_projectionResult = projection;
  g_transResult = trans;
}

STUB_EXPORT int32_t StubLastMapCount() {
  return g_lastMapCount;
}
STUB_EXPORT float StubLastFieldOfView() {
  return g_lastFieldOfView;
}

// Records the field of view for StubLastFieldOfView; the other arguments are ignored.
STUB_EXPORT int32_t Initialize(void*, int32_t, float fieldOfViewDeg) {
  Count("Initialize");
  g_lastFieldOfView = fieldOfViewDeg;
  return g_initializeResult;
}

STUB_EXPORT int32_t Uninitialize() {
  Count("Uninitialize");
  return 1;
}

STUB_EXPORT int32_t GetViewPortSize(uint32_t* width, uint32_t* height) {
  Count("GetViewPortSize");
  *width = kViewWidth;
  *height = kViewHeight;
  return 1;
}

STUB_EXPORT int32_t SetProjection(double, double, double, float, float, uint32_t, uint32_t, float,
                                  float, float, int32_t) {
  Count("SetProjection");
  return g_projectionResult;
}

STUB_EXPORT int32_t Get3DImage565(uint32_t, double, uint32_t, uint32_t bufferBytes, void* buffer) {
  Count("Get3DImage565");
  // A smaller buffer gets nothing written and a result of 0. A large enough one is filled with
  // 0xAB so a test can see the image was copied.
  if (bufferBytes < kViewWidth * 2 * kViewHeight) return 0;
  std::memset(buffer, 0xAB, kViewWidth * 2 * kViewHeight);
  return 1;
}

STUB_EXPORT int32_t GetClipGeoArea(double* x1, double* y1, double* x2, double* y2) {
  Count("GetClipGeoArea");
  *x1 = 1.0;
  *y1 = 2.0;
  *x2 = 3.0;
  *y2 = 4.0;
  return 1;
}

STUB_EXPORT double GetClipHeight() {
  Count("GetClipHeight");
  return 42.5;
}

STUB_EXPORT int32_t SetClipUnits(const double*, const double*) {
  Count("SetClipUnits");
  return 1;
}

// The stub's "projection": x -> 2x + 1, y -> 3y + 2, a raised point lifted by its height.
STUB_EXPORT int32_t TransUnit(const double* in, double* out) {
  Count("TransUnit");
  out[0] = 2.0 * in[0] + 1.0;
  out[1] = 3.0 * in[1] + 2.0;
  return g_transResult;
}

// Pairs are interleaved x, y: with count 1, (1, 1) becomes (3, 5). A count of 0 or less writes
// nothing.
STUB_EXPORT int32_t TransUnits(int32_t count, const double* in, double* out) {
  Count("TransUnits");
  for (int32_t i = 0; i < count; ++i) {
    out[2 * i] = 2.0 * in[2 * i] + 1.0;
    out[2 * i + 1] = 3.0 * in[2 * i + 1] + 2.0;
  }
  return g_transResult;
}

STUB_EXPORT int32_t Trans3DUnit(const double* in, double height, double* out) {
  Count("Trans3DUnit");
  out[0] = 2.0 * in[0] + 1.0;
  // The height is taken off y: (1, 1) at height 2 gives (3, 3).
  out[1] = 3.0 * in[1] + 2.0 - height;
  return g_transResult;
}

STUB_EXPORT int32_t TransInverseUnit(const double* in, double* out) {
  Count("TransInverseUnit");
  // Undoes TransUnit: (3, 5) gives back (1, 1).
  out[0] = (in[0] - 1.0) / 2.0;
  out[1] = (in[1] - 2.0) / 3.0;
  return g_transResult;
}

STUB_EXPORT double ScalarViewLight(const double*, const double*, double* viewScalar,
                                   double* lightScalar) {
  Count("ScalarViewLight");
  *viewScalar = 0.25;
  *lightScalar = -0.5;
  return 0.75;
}

STUB_EXPORT void SetMapNames(int32_t count, const char16_t* const*) {
  Count("SetMapNames");
  // Only the count is kept; the names are not read.
  g_lastMapCount = count;
}

STUB_EXPORT int32_t UnitToGeo(const double* in, double* longitude, double* latitude) {
  Count("UnitToGeo");
  *longitude = in[0] / 10.0;
  *latitude = in[1] / 10.0;
  return 1;
}

#ifndef RELIEF3D_STUB_WITHOUT_POWER_RESUME
// Left out of the incomplete build, which then lacks one of the sixteen names.
STUB_EXPORT void PowerResume() {
  Count("PowerResume");
}
#endif
