// The library's one renderer. It owns the 3D device object and the device, decides whether the
// device may be used at all, renders a frame of the building models into the back buffer and
// copies it to the caller's buffer as RGB565 rows.
//
// Members in order: the device state, the backdrop, the tile grid, the adapter object, the
// device, the read-back surface (only when the back buffer cannot be locked), the lockable flag,
// the camera and the view. The camera, view and grid live as long as the renderer; the grid's
// tiles and every device resource come with Initialize and go with Uninitialize (or a failed
// Initialize), released in the reverse order of creation. The destructor releases as
// Uninitialize does.
//
// Failures inside Initialize and the read-back are thrown as integers and caught at the
// boundary of the call; callers only see 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "relief3d/CBackdrop.h"
#include "relief3d/CCamera3D.h"
#include "relief3d/CDevice3D.h"
#include "relief3d/CTileGrid3D.h"
#include "relief3d/CView3D.h"
#include "relief3d/device/SoftAdapter.h"
#include "relief3d/device/SoftDevice.h"
#include "relief3d/device/SoftSurface.h"

namespace relief3d {

class IModelDatabase;

class CRenderer3D {
 public:
  // Available bytes of the system pool below which the device is not used.
  static constexpr uint32_t kMinPoolBytes = 1000000;
  static constexpr uint32_t kFirstClearColour = 0x808080;
  static constexpr uint32_t kOemInfoBytes = 260;

  // The database is not owned and must outlive the renderer.
  explicit CRenderer3D(IModelDatabase* database);
  ~CRenderer3D();
  CRenderer3D(const CRenderer3D&) = delete;
  CRenderer3D& operator=(const CRenderer3D&) = delete;

  // window: a Relief3DWindow. 1, or 0 with nothing held.
  int Initialize(const void* window, int windowed, float fieldOfViewDegrees);
  // Safe when nothing exists; always 1.
  int Uninitialize();
  // The viewport of a new size on the view and the device; 0 without a device or when the
  // device refuses it (the view then keeps its old viewport).
  int SetViewportSize(uint32_t width, uint32_t height);
  int Get3DImage565(uint32_t clearColour, double lightIntensity, uint32_t fadeColour,
                    uint32_t bufferBytes, void* buffer);
  // False when the device refused a call.
  bool SetupLighting(float intensity);

  bool HasDevice() const { return m_device != nullptr; }
  CView3D& View() { return m_view; }
  CCamera3D& Camera() { return m_camera; }
  CTileGrid3D& Grid() { return m_grid; }
  CDevice3D& DeviceState() { return m_deviceState; }
  const CBackdrop& Backdrop() const { return m_backdrop; }
  device::SoftDevice* Device() const { return m_device; }
  device::SoftSurface* ReadBackSurface() const { return m_readBack; }
  bool Lockable() const { return m_lockable != 0; }

 private:
  void Create(const void* window, int windowed, float fieldOfViewDegrees);
  void SetRenderStates();
  void RenderFrame(uint32_t clearColour);
  void ReadBack(uint32_t width, uint32_t height, uint8_t* buffer);

  IModelDatabase* m_database;
  CDevice3D m_deviceState;
  CBackdrop m_backdrop;
  CTileGrid3D m_grid;
  device::SoftAdapter* m_adapter = nullptr;
  device::SoftDevice* m_device = nullptr;
  device::SoftSurface* m_readBack = nullptr;
  uint8_t m_lockable = 0;
  CCamera3D m_camera;
  CView3D m_view;
};

// True when the OEM text names a device whose 3D driver must not be used.
bool RefusedOemText(std::u16string_view oemText);

}  // namespace relief3d
