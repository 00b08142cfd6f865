// The program's binding of the 3D building library. The program does not link against the
// library: this object loads it by file name (libRelief3D.so beside the executable), looks up
// its sixteen entry points by name and offers one guarded forwarder per entry point, so that
// the program runs unchanged, without 3D models, when the library is missing, lacks an entry
// point or fails to initialise.
//
// States: not loaded -> (Load binds all sixteen) loaded -> (Initialize succeeds) initialised ->
// (SetProjection succeeds) projection set. Binding is all or nothing: a library that lacks any
// of the sixteen names is unloaded at once. A failed Initialize unloads the library for good.
// Uninitialize goes back to loaded. While a guard fails, a forwarder answers 0 (0.0 for the two
// double results, nothing for the void ones) without calling the library.
//
// There is one binding for the program (Instance), which loads the library the first time a
// caller asks whether it is loaded (IsLoaded, or a forwarder's guard): a program that only asks
// for the binding, or whether a projection is set, as every flat frame does, never loads it.
// Tests make their own from an explicit path.
// All calls come from the user-interface thread; only the projection-set flag, which the
// perspective transform reads, is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "platform/DynamicLibrary.h"

class Scene3DLibrary {
 public:
  // The library's file name, looked for in the executable's folder.
  static constexpr char16_t kFileName[] = u"libRelief3D.so";

  // The program's binding, loaded from DefaultPath() the first time IsLoaded is asked.
  static Scene3DLibrary& Instance();
  // kFileName in the executable's folder (which follows the program-folder override).
  static std::u16string DefaultPath();

  // Nothing loaded.
  Scene3DLibrary() = default;
  // Loads and binds the library at path (see Load).
  explicit Scene3DLibrary(std::u16string_view path) { Load(path); }
  Scene3DLibrary(const Scene3DLibrary&) = delete;
  Scene3DLibrary& operator=(const Scene3DLibrary&) = delete;

  // Drops what was loaded before, then loads the library at path and binds its sixteen entry
  // points; when one is missing the library is unloaded again. True when bound.
  bool Load(std::u16string_view path);
  // Unloads the library (the program's last step at exit). No library call is made.
  void Unload();

  // Loads a library deferred by LoadWhenAsked first.
  bool IsLoaded() const {
    if (m_pending.load(std::memory_order_acquire)) LoadPending();
    return m_library.IsOpen();
  }
  // Loads the library at path (see Load) when IsLoaded is first asked, not now; an explicit Load
  // or Unload before then drops the deferred load.
  void LoadWhenAsked(std::u16string_view path);
  bool IsInitialized() const { return m_initialized != 0; }
  bool IsProjectionSet() const { return m_projectionSet.load(std::memory_order_relaxed) != 0; }

  // ---- Forwarders: the library's arguments and results ----

  // Guard: loaded. Uninitialises a library initialised before, then initialises it; a 0 result
  // unloads the library for the rest of the run. window is a Relief3DWindow.
  int Initialize(void* window, int windowed, float fieldOfViewDeg);
  // Guard: loaded. Initialises only when not initialised or the window size changed: 1 when
  // the library was already initialised for this size (0 when that initialisation had failed),
  // 2 when it was initialised anew, 0 when that failed. The library is given a Relief3DWindow
  // of width × height; the window itself is not passed on.
  int EnsureInitialized(void* window, int width, int height, int windowed, float fieldOfViewDeg);
  // Guard: loaded. Clears the initialised and projection-set state and releases the device.
  void Uninitialize();
  // Guard: loaded and initialised. The result becomes the projection-set flag.
  int SetProjection(double centreLongitude, double centreLatitude, double scale,
                    float fieldOfViewDeg, float factor, uint32_t width, uint32_t height,
                    float headingDeg, float tiltDeg, float depthFactor, int32_t upAxis);

  // Guard: projection set.
  int GetViewPortSize(uint32_t* width, uint32_t* height);
  int Get3DImage565(uint32_t clearColour, double lightIntensity, uint32_t fadeColour,
                    uint32_t bufferBytes, void* buffer);
  int GetClipGeoArea(double* x1, double* y1, double* x2, double* y2);
  int SetClipUnits(const double* p1, const double* p2);
  double GetClipHeight();
  int TransUnits(int count, const double* in, double* out);
  int TransUnit(const double* in, double* out);
  int Trans3DUnit(const double* in, double height, double* out);
  int TransInverseUnit(const double* in, double* out);
  double ScalarViewLight(const double* p, const double* q, double* viewScalar, double* lightScalar);
  int UnitToGeo(const double* in, double* longitude, double* latitude);

  // Guard: loaded.
  void SetMapNames(int count, const char16_t* const* names);
  void PowerResume();

 private:
  void ClearEntryPoints();
  void ClearState();
  void LoadPending() const;
  bool LoadNow(std::u16string_view path);
  void UnloadNow();
  bool ProjectionGuard() const { return IsLoaded() && IsProjectionSet(); }

  platform::DynamicLibrary m_library;
  // A load deferred by LoadWhenAsked; the mutex makes the first askers wait for the one load.
  mutable std::mutex m_pendingMutex;
  std::atomic<bool> m_pending{false};
  std::u16string m_pendingPath;
  int m_initialized = 0;
  int m_lastInitResult = 0;
  int m_width = 0;  // window size of the last initialisation, pixels
  int m_height = 0;
  std::atomic<int> m_projectionSet{0};

  Relief3DInitializeFn m_initialize = nullptr;
  Relief3DUninitializeFn m_uninitialize = nullptr;
  Relief3DSetProjectionFn m_setProjection = nullptr;
  Relief3DGetViewPortSizeFn m_getViewPortSize = nullptr;
  Relief3DGet3DImage565Fn m_get3DImage565 = nullptr;
  Relief3DGetClipGeoAreaFn m_getClipGeoArea = nullptr;
  Relief3DSetClipUnitsFn m_setClipUnits = nullptr;
  Relief3DGetClipHeightFn m_getClipHeight = nullptr;
  Relief3DTransUnitsFn m_transUnits = nullptr;
  Relief3DTransUnitFn m_transUnit = nullptr;
  Relief3DTrans3DUnitFn m_trans3DUnit = nullptr;
  Relief3DTransInverseUnitFn m_transInverseUnit = nullptr;
  Relief3DScalarViewLightFn m_scalarViewLight = nullptr;
  Relief3DSetMapNamesFn m_setMapNames = nullptr;
  Relief3DUnitToGeoFn m_unitToGeo = nullptr;
  Relief3DPowerResumeFn m_powerResume = nullptr;
};
