// The face collector of the tilted view. The drawing context's buildings pass empties it
// (ResetFaces), hands it the shapes of the visible objects - building footprints extruded into
// shaded walls and a flat roof, raised strips along lines with their shadows on the ground, and
// rows of arrows along a line - and then has it paint them all into the canvas in one go
// (DrawFaces): the walls from the far ones to the near ones, the roofs in the order they came,
// then the strips, shadows and arrows, again ordered by their key.
//
// Every shape becomes flat polygons in screen pixels through the tilted view's camera the
// renderer is bound to (jPerspective::Instance() for the program); a face whose projection
// fails is dropped. The four arrays keep their memory from pass to pass. Nothing here throws: a
// shape that finds no room (a growth that fails) is left out whole.
//
// One renderer per drawing context, used only by the thread that draws it.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/tilt/jFaceArray.h"

class jPerspective;
struct GraphicsCanvas;

// Bits of a face's colour word above the 0x00BBGGRR colour.
inline constexpr uint32_t kFaceColourMask = 0x00FFFFFFu;
inline constexpr uint32_t kFaceTranslucent = 0x10000000u;  // filled at translucency level 8
inline constexpr uint32_t kFaceOutline = 0x20000000u;      // only the outline is drawn
inline constexpr uint32_t kFaceStrip = 0x40000000u;        // painted with the strip shade

// One polygon of four corners, in screen pixels, joined in this order.
struct FaceQuad {
  jPointD corners[4];
  double key = 0.0;  // painting order, smaller first
  uint32_t colourFlags = 0;
};

// Point kinds of a roof ring.
inline constexpr int32_t kRoofRingStart = 1;
inline constexpr int32_t kRoofRingPoint = 2;

struct RoofPoint {
  double x = 0.0;  // screen pixels
  double y = 0.0;
  int32_t kind = kRoofRingPoint;
};

// One roof: the next pointCount roof points (after those of the roofs before it).
struct RoofEntry {
  int32_t pointCount = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
};

class jPerspectiveRenderer {
 public:
  static constexpr int32_t kWallCapacity = 128;
  static constexpr int32_t kRoofEntryCapacity = 32;
  static constexpr int32_t kRoofPointCapacity = 128;
  static constexpr int32_t kStripCapacity = 128;
  // Key of every shadow: below any raised strip, so shadows lie under them.
  static constexpr double kShadowKey = 0.02;
  // Share of a strip's or arrow's level in its key.
  static constexpr double kLevelFactor = 0.001;

  // The renderer's initialisation: empty arrays bound to the camera.
  explicit jPerspectiveRenderer(const jPerspective& camera);
  virtual ~jPerspectiveRenderer() = default;
  jPerspectiveRenderer(const jPerspectiveRenderer&) = delete;
  jPerspectiveRenderer& operator=(const jPerspectiveRenderer&) = delete;

  // Empties the four arrays; their memory stays for the next pass.
  virtual void ResetFaces();
  // Paints what was collected: walls sorted, roofs in order, strips sorted.
  virtual void DrawFaces(GraphicsCanvas* canvas);

  // The walls and roof of one building. points: all rings one after the other (flat-view
  // pixels); ringCounts: the point count of each ring, ending with 0; colour 0x00BBGGRR; height
  // in the units of jPerspective::MapToScreen3D; rect: the screen rectangle of the view; scale:
  // the view's scale denominator. A building near the horizon gets only its roof, one nearer
  // still nothing.
  void DrawBuildingFace(const jPointD* points, const int32_t* ringCounts, uint32_t colour,
                        double height, const jBox& rect, double scale);

  // A strip 2 x halfWidth wide along count points, raised to heights that ease from startValue
  // through middleValue to endValue, cut to the stretch between the two fractions of its length.
  // shadows adds the strip's shadow on the ground where it is raised; caps tapers its ends.
  void AddRaisedStrip(const jPointD* points, int32_t count, uint32_t colour, double level,
                      double halfWidth, double startValue, double middleValue, double endValue,
                      bool shadows, double startFraction, double endFraction, bool caps);

  // Arrow heads of size arrowSize along count points, one every step (flat-view pixels) from
  // half a step past the stretch's start, pointing along the line (forward) or against it;
  // outline draws them as outlines.
  void AddArrows(const jPointD* points, int32_t count, uint32_t colour, double level,
                 double arrowSize, double step, double startValue, double middleValue,
                 double endValue, bool forward, bool outline, double startFraction,
                 double endFraction);

  const FaceArray<FaceQuad>& Walls() const { return m_walls; }
  const FaceArray<RoofEntry>& RoofEntries() const { return m_roofEntries; }
  const FaceArray<RoofPoint>& RoofPoints() const { return m_roofPoints; }
  const FaceArray<FaceQuad>& Strips() const { return m_strips; }
  const jPerspective& Camera() const { return m_camera; }

 private:
  void AddWalls(const jPointD* ring, int32_t n, double sign, uint32_t colour, double height);
  // The roof points of all rings at height; their number, or -1 when one could not be
  // projected or there was no room (nothing kept then).
  int32_t AddRoofPoints(const jPointD* points, const int32_t* ringCounts, double height);

  const jPerspective& m_camera;
  FaceArray<FaceQuad> m_walls;
  FaceArray<RoofEntry> m_roofEntries;
  FaceArray<RoofPoint> m_roofPoints;
  FaceArray<FaceQuad> m_strips;
};

// The renderer a drawing context makes when it is constructed; null when there is no memory.
std::unique_ptr<jPerspectiveRenderer> InitRenderer(const jPerspective& camera);

// A wall's colour: each channel of colour moved by the light scalar (clamped to -1 .. 1) x sign x
// -50, truncated toward zero, and held within 0 .. 255; no flag bits.
uint32_t ShadeWallColour(uint32_t colour, double light, double sign);

// The winding test of a ring of n points at vertex k: true when the ring turns one way at k,
// judged from the first points on either side whose x differs from k's; false when there are
// none.
bool RingTurnsAt(const jPointD* ring, int32_t n, int32_t k);
