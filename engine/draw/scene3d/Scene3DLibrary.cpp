/*
 * Binds the 3D library at run time and forwards calls to it. Instance builds the one program
 * binding, and LoadWhenAsked only records its path. The first IsLoaded then runs that deferred
 * load through LoadPending. Load and Unload cancel a deferred load under the same mutex before
 * they act. LoadNow always unloads first, opens the file and binds every entry point through Bind,
 * and unloads again if any is absent. Each forwarder checks its guard and its pointer arguments
 * before calling a bound entry point.
 */
#include "engine/draw/scene3d/Scene3DLibrary.h"

#include "engine/core/text/jErrorLog.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"

namespace {

template <class F>
bool Bind(const platform::DynamicLibrary& library, const char* name, F& entry) {
  // The entry is left null when the name is absent. The false result stops the && chain in LoadNow
  // at the first missing name, so the later names are never looked up.
  entry = library.Function<F>(name);
  if (entry != nullptr) return true;
  jErrorLogDated("3D library lacks \"%s\"; running without 3D models", name);
  return false;
}

}  // namespace

Scene3DLibrary& Scene3DLibrary::Instance() {
  // A function-local static is initialised once, even when several threads race here. The lambda
  // only records the default path, so no file is opened until someone asks IsLoaded.
  static Scene3DLibrary& instance = []() -> Scene3DLibrary& {
    static Scene3DLibrary binding;
    binding.LoadWhenAsked(DefaultPath());
    return binding;
  }();
  return instance;
}

void Scene3DLibrary::LoadWhenAsked(std::u16string_view path) {
  // LoadPending reads the path under this same mutex. The release store pairs with the acquire
  // load in IsLoaded.
  const std::lock_guard<std::mutex> lock(m_pendingMutex);
  m_pendingPath = path;
  m_pending.store(true, std::memory_order_release);
}

void Scene3DLibrary::LoadPending() const {
  const std::lock_guard<std::mutex> lock(m_pendingMutex);
  // The flag is checked again under the lock: a caller that waited on the mutex finds it already
  // cleared and returns without loading a second time.
  if (!m_pending.load(std::memory_order_relaxed)) return;
  // The program's binding is no constant object: loading it on first sight is no change a
  // caller asking IsLoaded could tell from a load made at the start.
  auto* self = const_cast<Scene3DLibrary*>(this);
  // The flag is cleared whether or not LoadNow succeeds, so a failed deferred load is not tried
  // again on the next IsLoaded.
  self->m_pending.store(false, std::memory_order_relaxed);
  self->LoadNow(m_pendingPath);
}

std::u16string Scene3DLibrary::DefaultPath() {
  // The result is kFileName joined onto the folder part of the executable's path.
  return platform::PathJoin(platform::FolderPart(platform::ExecutablePath()), kFileName);
}

bool Scene3DLibrary::Load(std::u16string_view path) {
  {
    const std::lock_guard<std::mutex> lock(m_pendingMutex);
    // Dropping the deferred load here keeps a later first IsLoaded from replacing this library
    // with the deferred one.
    m_pending.store(false, std::memory_order_release);
  }
  return LoadNow(path);
}

bool Scene3DLibrary::LoadNow(std::u16string_view path) {
  // Entry points and state of any earlier library are cleared first, so a failed open leaves the
  // binding unloaded rather than half-bound to the old library.
  UnloadNow();
  if (!m_library.Open(path)) {
    // A missing library is the normal case of a program without 3D models; one that is there
    // but will not load deserves a line.
    if (platform::FileExists(path)) {
      jErrorLogDated("cannot load the 3D library: %s", m_library.LastError().c_str());
    }
    return false;
  }
  // All or nothing: the program never runs with half a library.
  bool bound = Bind(m_library, "Initialize", m_initialize)
               && Bind(m_library, "Uninitialize", m_uninitialize)
               && Bind(m_library, "GetViewPortSize", m_getViewPortSize)
               && Bind(m_library, "SetProjection", m_setProjection)
               && Bind(m_library, "Get3DImage565", m_get3DImage565)
               && Bind(m_library, "GetClipGeoArea", m_getClipGeoArea)
               && Bind(m_library, "GetClipHeight", m_getClipHeight)
               && Bind(m_library, "SetClipUnits", m_setClipUnits)
               && Bind(m_library, "TransUnits", m_transUnits)
               && Bind(m_library, "TransUnit", m_transUnit)
               && Bind(m_library, "Trans3DUnit", m_trans3DUnit)
               && Bind(m_library, "TransInverseUnit", m_transInverseUnit)
               && Bind(m_library, "ScalarViewLight", m_scalarViewLight)
               && Bind(m_library, "SetMapNames", m_setMapNames)
               && Bind(m_library, "UnitToGeo", m_unitToGeo)
               && Bind(m_library, "PowerResume", m_powerResume);
  // Entry points bound before the missing one are cleared together with the library.
  if (!bound) UnloadNow();
  return bound;
}

void Scene3DLibrary::Unload() {
  {
    const std::lock_guard<std::mutex> lock(m_pendingMutex);
    m_pending.store(false, std::memory_order_release);
  }
  UnloadNow();
}

void Scene3DLibrary::UnloadNow() {
  // The pointers are cleared before Close, so none is left pointing into a closed library. The
  // library's Uninitialize is not called on this path.
  ClearEntryPoints();
  ClearState();
  m_library.Close();
}

void Scene3DLibrary::ClearEntryPoints() {
  m_initialize = nullptr;
  m_uninitialize = nullptr;
  m_setProjection = nullptr;
  m_getViewPortSize = nullptr;
  m_get3DImage565 = nullptr;
  m_getClipGeoArea = nullptr;
  m_setClipUnits = nullptr;
  m_getClipHeight = nullptr;
  m_transUnits = nullptr;
  m_transUnit = nullptr;
  m_trans3DUnit = nullptr;
  m_transInverseUnit = nullptr;
  m_scalarViewLight = nullptr;
  m_setMapNames = nullptr;
  m_unitToGeo = nullptr;
  m_powerResume = nullptr;
}

void Scene3DLibrary::ClearState() {
  // Zero sizes make the next EnsureInitialized after a reload initialise anew.
  m_initialized = 0;
  m_lastInitResult = 0;
  m_width = 0;
  m_height = 0;
  m_projectionSet.store(0, std::memory_order_relaxed);
}

int Scene3DLibrary::Initialize(void* window, int windowed, float fieldOfViewDeg) {
  if (!IsLoaded()) return 0;
  // A second Initialize first releases the device made by the first one.
  if (m_initialized) m_uninitialize();
  m_initialized = 1;
  // A new device has no projection yet. Every ProjectionGuard forwarder answers 0 until
  // SetProjection succeeds again.
  m_projectionSet.store(0, std::memory_order_relaxed);
  m_lastInitResult = m_initialize(window, windowed, fieldOfViewDeg);
  int result = m_lastInitResult;
  // A library that cannot make its device stays out of the way for the rest of the run.
  if (result == 0) Unload();
  return result;
}

int Scene3DLibrary::EnsureInitialized(void* window, int width, int height, int windowed,
                                      float fieldOfViewDeg) {
  if (!IsLoaded()) return 0;
  // Suppose the library was initialised for 800×480 and returned 5: another call with 800×480
  // returns 1. A call with 1024×600 initialises again and returns 2, or 0 on failure.
  if (m_initialized && width == m_width && height == m_height) return m_lastInitResult != 0 ? 1 : 0;
  m_width = width;
  m_height = height;
  // The library reads the client size from the record; the window itself stays here.
  (void)window;
  Relief3DWindow client;
  // Negative sizes become 0 instead of wrapping to huge unsigned values.
  client.clientWidth = width > 0 ? static_cast<uint32_t>(width) : 0;
  client.clientHeight = height > 0 ? static_cast<uint32_t>(height) : 0;
  return Initialize(&client, windowed, fieldOfViewDeg) != 0 ? 2 : 0;
}

void Scene3DLibrary::Uninitialize() {
  if (!IsLoaded()) return;
  // The state is cleared before the library call.
  m_initialized = 0;
  m_lastInitResult = 0;
  m_projectionSet.store(0, std::memory_order_relaxed);
  m_uninitialize();
}

int Scene3DLibrary::SetProjection(double centreLongitude, double centreLatitude, double scale,
                                  float fieldOfViewDeg, float factor, uint32_t width,
                                  uint32_t height, float headingDeg, float tiltDeg,
                                  float depthFactor, int32_t upAxis) {
  if (!IsLoaded() || !m_initialized) return 0;
  int result = m_setProjection(centreLongitude, centreLatitude, scale, fieldOfViewDeg, factor,
                               width, height, headingDeg, tiltDeg, depthFactor, upAxis);
  // A nonzero result opens the ProjectionGuard forwarders, and 0 closes them again.
  m_projectionSet.store(result, std::memory_order_relaxed);
  return result;
}

int Scene3DLibrary::GetViewPortSize(uint32_t* width, uint32_t* height) {
  if (!ProjectionGuard() || width == nullptr || height == nullptr) return 0;
  return m_getViewPortSize(width, height);
}

int Scene3DLibrary::Get3DImage565(uint32_t clearColour, double lightIntensity, uint32_t fadeColour,
                                  uint32_t bufferBytes, void* buffer) {
  if (!ProjectionGuard() || buffer == nullptr) return 0;
  return m_get3DImage565(clearColour, lightIntensity, fadeColour, bufferBytes, buffer);
}

int Scene3DLibrary::GetClipGeoArea(double* x1, double* y1, double* x2, double* y2) {
  if (!ProjectionGuard() || x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr) {
    return 0;
  }
  return m_getClipGeoArea(x1, y1, x2, y2);
}

int Scene3DLibrary::SetClipUnits(const double* p1, const double* p2) {
  if (!ProjectionGuard() || p1 == nullptr || p2 == nullptr) return 0;
  return m_setClipUnits(p1, p2);
}

double Scene3DLibrary::GetClipHeight() {
  if (!ProjectionGuard()) return 0.0;
  return m_getClipHeight();
}

int Scene3DLibrary::TransUnits(int count, const double* in, double* out) {
  if (!ProjectionGuard() || count < 0) return 0;
  // A count of 0 with null buffers is passed on to the library.
  if (count > 0 && (in == nullptr || out == nullptr)) return 0;
  return m_transUnits(count, in, out);
}

int Scene3DLibrary::TransUnit(const double* in, double* out) {
  if (!ProjectionGuard() || in == nullptr || out == nullptr) return 0;
  return m_transUnit(in, out);
}

int Scene3DLibrary::Trans3DUnit(const double* in, double height, double* out) {
  if (!ProjectionGuard() || in == nullptr || out == nullptr) return 0;
  return m_trans3DUnit(in, height, out);
}

int Scene3DLibrary::TransInverseUnit(const double* in, double* out) {
  if (!ProjectionGuard() || in == nullptr || out == nullptr) return 0;
  return m_transInverseUnit(in, out);
}

double Scene3DLibrary::ScalarViewLight(const double* p, const double* q, double* viewScalar,
                                       double* lightScalar) {
  if (!ProjectionGuard() || p == nullptr || q == nullptr || viewScalar == nullptr ||
      lightScalar == nullptr) {
    return 0.0;
  }
  return m_scalarViewLight(p, q, viewScalar, lightScalar);
}

int Scene3DLibrary::UnitToGeo(const double* in, double* longitude, double* latitude) {
  if (!ProjectionGuard() || in == nullptr || longitude == nullptr || latitude == nullptr) return 0;
  return m_unitToGeo(in, longitude, latitude);
}

void Scene3DLibrary::SetMapNames(int count, const char16_t* const* names) {
  // Only loading is required here, not a set projection. A count of 0 may come with null names.
  if (!IsLoaded() || count < 0 || (count > 0 && names == nullptr)) return;
  m_setMapNames(count, names);
}

void Scene3DLibrary::PowerResume() {
  if (!IsLoaded()) return;
  m_powerResume();
}
