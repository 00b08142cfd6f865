// The records and numbers of the software 3D device: the subset of the mobile platform's 3D
// interface that the library calls, with names of our own. Results follow the platform's habit:
// 0 is success and a negative value a failure. Values of enumerations (formats, states, pools)
// are the platform's own numbers, so the library's code reads as it would on the handheld.
#pragma once

#include <cstdint>

namespace relief3d::device {

using Result = int32_t;
constexpr Result kOk = 0;
constexpr Result kErrInvalidCall = static_cast<Result>(0x8D3D086Cu);
constexpr Result kErrNotAvailable = static_cast<Result>(0x8D3D086Au);
constexpr Result kErrOutOfMemory = static_cast<Result>(0x8007000Eu);
inline bool Failed(Result r) { return r < 0; }

constexpr uint32_t kSdkVersion = 120;

// Pixel formats.
constexpr uint32_t kFormatR5G6B5 = 4;
constexpr uint32_t kFormatA1R5G5B5 = 6;
constexpr uint32_t kFormatIndex16 = 27;
// Depth formats (the device keeps float depth whatever the format).
constexpr uint32_t kDepth32 = 21, kDepth15S1 = 22, kDepth24S8 = 23, kDepth16 = 24,
                   kDepth24X8 = 25, kDepth24X4S4 = 26;
// Value format of matrices, materials and lights: floats.
constexpr uint32_t kValueFloat = 30;

// Pools.
constexpr uint32_t kPoolVideo = 0;
constexpr uint32_t kPoolSystem = 1;
constexpr uint32_t kPoolManaged = 2;  // counted in system memory
constexpr uint32_t kPoolCount = 2;

// Resource types of the format check.
constexpr uint32_t kResourceSurface = 1;
constexpr uint32_t kResourceTexture = 3;
// Usage bits the device accepts.
constexpr uint32_t kUsageMask = 0xFF;

// Vertex format code bits; the position (three floats) always comes first.
constexpr uint32_t kVertexNormal = 8;
constexpr uint32_t kVertexDiffuse = 64;
constexpr uint32_t kVertexTex1 = 256;

// Clear flags.
constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearDepth = 2;

// Primitive types.
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kTriangleStrip = 5;
constexpr uint32_t kTriangleFan = 6;

// Transform states.
constexpr uint32_t kTransformWorld = 0;
constexpr uint32_t kTransformView = 1;
constexpr uint32_t kTransformProjection = 2;

// Render states and their values.
constexpr uint32_t kStateSrcBlend = 5;
constexpr uint32_t kStateDestBlend = 6;
constexpr uint32_t kStateCullMode = 7;
constexpr uint32_t kStateAlphaBlend = 12;
constexpr uint32_t kStateClipping = 36;
constexpr uint32_t kStateLighting = 37;
constexpr uint32_t kStateAmbient = 38;
constexpr uint32_t kStateNormalizeNormals = 48;
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6;
constexpr uint32_t kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3;

// Texture stage states, operations and arguments (stage 0 only).
constexpr uint32_t kStageColourOp = 1, kStageColourArg1 = 2, kStageColourArg2 = 3,
                   kStageAlphaOp = 4, kStageAlphaArg1 = 5, kStageAlphaArg2 = 6;
constexpr uint32_t kOpDisable = 1, kOpSelectArg1 = 2, kOpSelectArg2 = 3, kOpModulate = 4;
constexpr uint32_t kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2;

// Light type.
constexpr uint32_t kLightDirectional = 3;

// Capability bits.
constexpr uint32_t kDevCapsLockableBackBuffer = 0x10000;
constexpr uint32_t kDevCapsTextureVideoMemory = 0x800;
constexpr uint32_t kTexCapsPow2 = 0x2;
constexpr uint32_t kTexCapsSquareOnly = 0x20;
constexpr uint32_t kTexCapsMipmap = 0x4000;

// Presentation flag: the back buffer can be locked.
constexpr uint32_t kPresentLockableBackBuffer = 1;

struct DeviceMatrix {
  float m[4][4] = {};  // row vectors multiplied from the left; translation in row 3
};

struct DeviceVector {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ColourValue {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct Material {
  ColourValue diffuse;
  ColourValue ambient;
  ColourValue specular;
  ColourValue emissive;
  float power = 0.0f;
};

struct Light {
  uint32_t type = 0;
  ColourValue diffuse;
  ColourValue specular;
  ColourValue ambient;
  DeviceVector position;
  DeviceVector direction;
  float range = 0.0f;
  float falloff = 0.0f;
  float attenuation0 = 0.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
  float theta = 0.0f, phi = 0.0f;
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

struct DisplayMode {
  uint32_t width = 0, height = 0, refreshRate = 0, format = 0;
};

// The capability record; members the library reads are named after what they mean.
struct DeviceCaps {
  uint32_t deviceType = 0;
  uint32_t adapterOrdinal = 0;
  uint32_t devCaps = 0;  // kDevCaps* bits
  uint32_t textureCaps = 0;  // kTexCaps* bits
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxTextureAspectRatio = 0;  // 0: no limit
  uint32_t maxPrimitiveCount = 0;
  uint32_t maxActiveLights = 0;
  uint32_t maxStreams = 0;
};

struct AdapterIdentifier {
  char driver[512] = {};
  char description[512] = {};
};

struct PresentParameters {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  uint32_t backBufferFormat = 0;
  uint32_t backBufferCount = 0;
  uint32_t multiSampleType = 0;
  uint32_t swapEffect = 0;
  uint32_t windowed = 0;
  uint32_t enableAutoDepthStencil = 0;
  uint32_t autoDepthStencilFormat = 0;
  uint32_t flags = 0;
  uint32_t presentationInterval = 0;
};

struct CreationParameters {
  uint32_t adapterOrdinal = 0;
  uint32_t deviceType = 0;
  void* focusWindow = nullptr;
  uint32_t behaviorFlags = 0;
};

struct LockedRect {
  int32_t pitch = 0;  // bytes
  void* bits = nullptr;
};

}  // namespace relief3d::device
