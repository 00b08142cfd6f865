// The plain-function interface that the 3D building library exports and the navigator binds by
// name at run time. Only numbers and caller-owned buffers cross it: points are pairs of doubles
// (x, y) in the caller's own units or in screen pixels, geographic values are degrees, wide
// strings are UTF-16. Every "int" result is 1 for success and 0 for failure. The library keeps
// no caller pointer after a call and starts no thread.
//
// The header needs nothing but <cstdint>, so the library and the navigator share it.
#pragma once

#include <cstdint>

extern "C" {

// What Initialize's window argument points to: the caller's window as the library needs it,
// read only during the call. A null record, a zero side or one beyond the device's limit fails.
struct Relief3DWindow {
  uint32_t clientWidth = 0;  // pixels
  uint32_t clientHeight = 0;
};

// Creates the device for the window (a Relief3DWindow); windowed is 1 for a window that is not
// full screen.
using Relief3DInitializeFn = int32_t (*)(void* window, int32_t windowed, float fieldOfViewDeg);
using Relief3DUninitializeFn = int32_t (*)();
// 0, outputs untouched, without a device.
using Relief3DGetViewPortSizeFn = int32_t (*)(uint32_t* width, uint32_t* height);
// Renders the models and copies the image as RGB565 rows into buffer; 0 when bufferBytes is
// below width * 2 * height. Colours are 0x00RRGGBB.
using Relief3DGet3DImage565Fn = int32_t (*)(uint32_t clearColour, double lightIntensity,
                                            uint32_t fadeColour, uint32_t bufferBytes,
                                            void* buffer);
// Fourteen 32-bit words: centre longitude and latitude (degrees), scale, field of view
// (degrees), factor, viewport width and height, heading and tilt (degrees), camera depth
// factor, up-axis flag.
using Relief3DSetProjectionFn = int32_t (*)(double centreLongitude, double centreLatitude,
                                            double scale, float fieldOfViewDeg, float factor,
                                            uint32_t width, uint32_t height, float headingDeg,
                                            float tiltDeg, float depthFactor, int32_t upAxis);
// The two corners of the area the scene shows, degrees; written also when the result is 0.
using Relief3DGetClipGeoAreaFn = int32_t (*)(double* x1, double* y1, double* x2, double* y2);
// Ties the caller's units to the scene: the box with corners p1 and p2.
using Relief3DSetClipUnitsFn = int32_t (*)(const double* p1, const double* p2);
// The screen row of the horizon.
using Relief3DGetClipHeightFn = double (*)();
// count points (pairs of doubles) in the caller's units to screen pixels; in and out may be
// the same array.
using Relief3DTransUnitsFn = int32_t (*)(int32_t count, const double* in, double* out);
using Relief3DTransUnitFn = int32_t (*)(const double* in, double* out);
// A point raised by height above the map plane.
using Relief3DTrans3DUnitFn = int32_t (*)(const double* in, double height, double* out);
// A screen point back to the caller's units.
using Relief3DTransInverseUnitFn = int32_t (*)(const double* in, double* out);
// Shading of a wall standing on the edge p -> q: view scalar and light scalar.
using Relief3DScalarViewLightFn = double (*)(const double* p, const double* q, double* viewScalar,
                                             double* lightScalar);
// The map files whose model files the library reads; it copies the names.
using Relief3DSetMapNamesFn = void (*)(int32_t count, const char16_t* const* names);
// A screen point to longitude and latitude (degrees); the outputs are written in every case.
using Relief3DUnitToGeoFn = int32_t (*)(const double* in, double* longitude, double* latitude);
// Closes the open model file so that the next frame opens it again.
using Relief3DPowerResumeFn = void (*)();
// Whether the conversions follow the heading (non-zero) or take it as 0. The navigator does
// not bind it.
using Relief3DSetRotationFn = void (*)(int32_t rotation);

}  // extern "C"
