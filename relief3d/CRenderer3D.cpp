#include "relief3d/CRenderer3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/draw/scene3d/Relief3DExports.h"
#include "platform/ShellServices.h"
#include "relief3d/math/Angles.h"
#include "relief3d/ResourceLocks.h"

namespace relief3d {

namespace dev = device;

namespace {

// Devices on which the 3D device is not used: each prefix is compared over its own length.
constexpr std::u16string_view kRefusedOemPrefixes[] = {u"HTC", u"Toshiba G810", u"Toshiba G910"};
constexpr std::string_view kRefusedDriver = "D3DM TI3D Driver";
constexpr uint32_t kDepthFormatsByPreference[] = {dev::kDepth16,  dev::kDepth24S8,
                                                   dev::kDepth32,  dev::kDepth15S1,
                                                   dev::kDepth24X8, dev::kDepth24X4S4};
constexpr uint32_t kSwapDiscard = 1;
constexpr uint32_t kUsageAlphaCheck = 8;
constexpr float kLightRange = 424.26f;
constexpr double kMaxLightIntensity = 1.0e6;

// A failed step of Initialize or of the read-back; caught at the boundary of the call.
[[noreturn]] void Fail(int step) { throw step; }
void Check(bool ok, int step) {
  if (!ok) Fail(step);
}
void CheckResult(dev::Result result, int step) { Check(!dev::Failed(result), step); }

uint32_t ScaledByte(float intensity) {
  // Clamped rather than wrapped: an intensity above 1 must not turn the ambient dark.
  if (!(intensity > 0.0f)) return 0;
  return static_cast<uint32_t>(std::min(255.0f * intensity, 255.0f));
}

// The caller's double as the light's float; what no light can mean becomes 0.
float LightIntensity(double value) {
  if (!std::isfinite(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -kMaxLightIntensity, kMaxLightIntensity));
}

// Ends an open scene however the frame leaves, so that the next frame can begin one.
class SceneGuard {
 public:
  explicit SceneGuard(dev::SoftDevice* device) : m_device(device) {}
  ~SceneGuard() { m_device->EndScene(); }
  SceneGuard(const SceneGuard&) = delete;
  SceneGuard& operator=(const SceneGuard&) = delete;

 private:
  dev::SoftDevice* m_device;
};

}  // namespace

bool RefusedOemText(std::u16string_view oemText) {
  // The system hands the text over in a buffer of kOemInfoBytes.
  oemText = oemText.substr(0, CRenderer3D::kOemInfoBytes / 2 - 1);
  for (std::u16string_view prefix : kRefusedOemPrefixes) {
    if (oemText.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

CRenderer3D::CRenderer3D(IModelDatabase* database)
    : m_database(database),
      m_grid(database, &m_deviceState),
      m_view(&m_camera, &m_grid) {}

CRenderer3D::~CRenderer3D() { Uninitialize(); }

int CRenderer3D::Uninitialize() {
  m_backdrop.Release();
  m_grid.ReleaseTiles();
  if (m_readBack != nullptr) m_readBack->Release();
  if (m_device != nullptr) m_device->Release();
  if (m_adapter != nullptr) m_adapter->Release();
  m_readBack = nullptr;
  m_device = nullptr;
  m_adapter = nullptr;
  // The device state must not keep pointing at a released device.
  m_deviceState.Attach(m_database, nullptr);
  return 1;
}

int CRenderer3D::Initialize(const void* window, int windowed, float fieldOfViewDegrees) {
  try {
    Create(window, windowed, fieldOfViewDegrees);
    return 1;
  } catch (...) {
    Uninitialize();
    return 0;
  }
}

void CRenderer3D::Create(const void* window, int windowed, float fieldOfViewDegrees) {
  // 1. The back buffer takes the window's client size.
  Check(window != nullptr, 1);
  Relief3DWindow client;
  std::memcpy(&client, window, sizeof client);
  Check(client.clientWidth != 0 && client.clientHeight != 0, 1);
  // 2.
  Check(m_device == nullptr, 2);
  // 3.
  Check(!RefusedOemText(platform::OemInfoText()), 3);
  // 4.
  m_adapter = dev::CreateSoftAdapter(dev::kSdkVersion);
  Check(m_adapter != nullptr, 4);
  // 5.
  dev::DeviceCaps caps;
  CheckResult(m_adapter->GetDeviceCaps(0, 0, &caps), 5);
  m_lockable = (caps.devCaps & dev::kDevCapsLockableBackBuffer) != 0 ? 1 : 0;
  // 6.
  dev::AdapterIdentifier identifier;
  CheckResult(m_adapter->GetAdapterIdentifier(0, 0, &identifier), 6);
  const char* nameEnd =
      std::find(std::begin(identifier.driver), std::end(identifier.driver), '\0');
  const std::string_view driver(identifier.driver,
                                static_cast<size_t>(nameEnd - identifier.driver));
  Check(driver != kRefusedDriver, 6);
  // 7.
  uint32_t depthFormat = 0;
  for (uint32_t format : kDepthFormatsByPreference) {
    if (!dev::Failed(m_adapter->CheckDepthStencilMatch(0, 0, dev::kFormatR5G6B5,
                                                       dev::kFormatR5G6B5, format))) {
      depthFormat = format;
      break;
    }
  }
  Check(depthFormat != 0, 7);
  // 8.
  dev::PresentParameters present;
  present.backBufferWidth = client.clientWidth;
  present.backBufferHeight = client.clientHeight;
  present.backBufferFormat = dev::kFormatR5G6B5;
  present.backBufferCount = 0;
  present.multiSampleType = 0;
  present.swapEffect = kSwapDiscard;
  present.windowed = static_cast<uint32_t>(windowed);
  present.enableAutoDepthStencil = 1;
  present.autoDepthStencilFormat = depthFormat;
  present.flags = m_lockable != 0 ? dev::kPresentLockableBackBuffer : 0;
  present.presentationInterval = 0;
  // 9.
  CheckResult(m_adapter->CreateDevice(0, 0, const_cast<void*>(window), 0, &present, &m_device),
              9);
  // 10.
  CheckResult(m_device->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth,
                              kFirstClearColour, 1.0f, 0),
              10);
  // 11.
  Check(m_device->GetAvailablePoolMem(dev::kPoolSystem) >= kMinPoolBytes, 11);
  // 12.
  dev::Viewport viewport;
  CheckResult(m_device->GetViewport(&viewport), 12);
  CheckResult(m_device->SetViewport(&viewport), 12);
  m_view.SetViewport({static_cast<int32_t>(viewport.x), static_cast<int32_t>(viewport.y),
                      viewport.width, viewport.height, viewport.minZ, viewport.maxZ});
  // 13.
  Check(m_deviceState.Attach(m_database, m_device) != 0, 13);
  m_deviceState.SetPrimitiveBudget(caps.maxPrimitiveCount);
  // 14. Without the alpha format there are no alpha textures and no translucent pass.
  const bool alpha = !dev::Failed(m_adapter->CheckDeviceFormat(
      0, 0, dev::kFormatR5G6B5, kUsageAlphaCheck, dev::kResourceSurface, dev::kFormatA1R5G5B5));
  m_deviceState.SetAlphaTextureFormat(alpha ? dev::kFormatA1R5G5B5 : 0);
  // 15.
  m_deviceState.CheckDriverQuirk(driver);
  // 16. The next projection then reloads all nine tiles.
  Check(m_grid.EnsureTiles() != 0, 16);
  // 17.
  Check(m_backdrop.Build(m_deviceState), 17);
  // 18.
  if (m_lockable == 0) {
    CheckResult(m_device->CreateImageSurface(viewport.width, viewport.height, dev::kFormatR5G6B5,
                                             &m_readBack),
                18);
  }
  // 19. The camera's up axis is set, so the aspect is height over width.
  m_camera.SetUpAxisFlag(1);
  const float aspect = static_cast<float>(viewport.height) / static_cast<float>(viewport.width);
  m_camera.SetProjectionParams(aspect, fieldOfViewDegrees * kPiF / 180.0f);
  // 20.
  Check(SetupLighting(1.0f), 20);
  // 21.
  SetRenderStates();
}

void CRenderer3D::SetRenderStates() {
  constexpr int kStep = 21;
  CheckResult(m_device->SetRenderState(dev::kStateCullMode, dev::kCullNone), kStep);
  CheckResult(m_device->SetRenderState(dev::kStateSrcBlend, dev::kBlendSrcAlpha), kStep);
  CheckResult(m_device->SetRenderState(dev::kStateDestBlend, dev::kBlendInvSrcAlpha), kStep);
  CheckResult(m_device->SetRenderState(dev::kStateLighting, 0), kStep);
  CheckResult(m_device->SetRenderState(dev::kStateClipping, 1), kStep);
  CheckResult(m_device->SetTextureStageState(0, dev::kStageColourOp, dev::kOpModulate), kStep);
  CheckResult(m_device->SetTextureStageState(0, dev::kStageColourArg1, dev::kArgTexture), kStep);
  CheckResult(m_device->SetTextureStageState(0, dev::kStageColourArg2, dev::kArgDiffuse), kStep);
  CheckResult(m_device->SetTextureStageState(0, dev::kStageAlphaOp, dev::kOpSelectArg1), kStep);
  CheckResult(m_device->SetTextureStageState(0, dev::kStageAlphaArg1, dev::kArgTexture), kStep);
}

bool CRenderer3D::SetupLighting(float intensity) {
  if (m_device == nullptr) return false;
  // A hostile intensity must not reach the rasteriser as NaN or infinity.
  if (!std::isfinite(intensity)) intensity = 0.0f;
  const uint32_t byte = ScaledByte(intensity);
  bool ok = !dev::Failed(m_device->SetRenderState(dev::kStateAmbient,
                                                  byte << 16 | byte << 8 | byte));
  Vec3 direction{1.0f, -1.0f, 1.0f};
  NormalizeXYZ(direction);
  dev::Light light;
  light.type = dev::kLightDirectional;
  light.diffuse = {intensity, intensity, intensity, 0.0f};
  light.range = kLightRange;
  light.direction = {direction.x, direction.y, direction.z};
  m_view.SetLightDirection(direction);
  ok = !dev::Failed(m_device->SetLight(0, &light, dev::kValueFloat)) && ok;
  ok = !dev::Failed(m_device->LightEnable(0, 1)) && ok;
  ok = !dev::Failed(m_device->SetRenderState(dev::kStateLighting, 1)) && ok;
  return ok;
}

int CRenderer3D::SetViewportSize(uint32_t width, uint32_t height) {
  if (m_device == nullptr) return 0;
  const Viewport3D previous = m_view.GetViewport();
  m_view.ResetViewport(width, height);
  const Viewport3D& v = m_view.GetViewport();
  const dev::Viewport viewport{static_cast<uint32_t>(v.x), static_cast<uint32_t>(v.y), v.width,
                               v.height, v.minZ, v.maxZ};
  if (dev::Failed(m_device->SetViewport(&viewport))) {
    // A size the device refuses must not leave the view describing it.
    m_view.SetViewport(previous);
    return 0;
  }
  return 1;
}

int CRenderer3D::Get3DImage565(uint32_t clearColour, double lightIntensity, uint32_t fadeColour,
                               uint32_t bufferBytes, void* buffer) {
  if (m_device == nullptr || buffer == nullptr) return 0;
  const Viewport3D& viewport = m_view.GetViewport();
  const uint32_t width = viewport.width;
  const uint32_t height = viewport.height;
  if (uint64_t{bufferBytes} < uint64_t{width} * 2 * height) return 0;
  if (!m_grid.HasData() || m_view.IsAreaSmall() == 0) return 0;
  // The view volume the view worked with is the camera's own (the last projection rebuilt it),
  // so the camera's frustum record already holds it.
  m_grid.SetFade(m_view.NearGroundDistance(), m_view.FarGroundDistance(), fadeColour);
  // A refused lighting call keeps the last light: the frame still draws.
  SetupLighting(LightIntensity(lightIntensity));
  try {
    RenderFrame(clearColour);
  } catch (...) {
    // The read-back still runs: the caller gets whatever the frame reached.
  }
  try {
    ReadBack(width, height, static_cast<uint8_t*>(buffer));
    return 1;
  } catch (...) {
    return 0;
  }
}

void CRenderer3D::RenderFrame(uint32_t clearColour) {
  const dev::DeviceMatrix projection = ToDeviceMatrix(m_camera.Projection());
  CheckResult(m_device->SetTransform(dev::kTransformProjection, &projection, dev::kValueFloat), 1);
  CheckResult(m_device->Clear(0, nullptr, dev::kClearTarget | dev::kClearDepth, clearColour,
                              1.0f, 0),
              2);
  if (dev::Failed(m_device->BeginScene())) return;
  SceneGuard scene(m_device);
  m_deviceState.ResetPrimitiveCount();
  m_grid.DrawOpaqueTiles(m_camera);
  m_grid.DrawTranslucentTiles(m_camera);
}

void CRenderer3D::ReadBack(uint32_t width, uint32_t height, uint8_t* buffer) {
  dev::SoftSurface* target = nullptr;
  CheckResult(m_device->GetRenderTarget(&target), 8);
  dev::DeviceRef<dev::SoftSurface> targetReference(target);
  dev::SoftSurface* source = target;
  if (m_lockable == 0) {
    Check(m_readBack != nullptr, 9);
    CheckResult(m_device->CopyRects(target, nullptr, 0, m_readBack, nullptr), 9);
    source = m_readBack;
  }
  CSurfaceLock lock;
  Check(lock.Lock(source, 0), 9);
  const int32_t pitch = lock.Pitch();
  const uint64_t rowBytes = std::min<uint64_t>(uint64_t{width} * 2, pitch > 0 ? pitch : 0);
  // The viewport never exceeds the surfaces, but the copy must not rely on it.
  Check(rowBytes != 0 && height != 0 && width <= source->Width() && height <= source->Height() &&
            uint64_t{height - 1} * static_cast<uint64_t>(pitch) + rowBytes <= source->Bytes(),
        10);
  const auto* from = static_cast<const uint8_t*>(lock.Bits());
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(buffer + uint64_t{y} * width * 2, from + uint64_t{y} * pitch, rowBytes);
  }
}

}  // namespace relief3d
