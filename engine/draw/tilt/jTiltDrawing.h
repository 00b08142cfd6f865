// What the cell painter hands to the perspective module for the shapes it raises out of the map
// in the tilted view: building footprints (class-1653 areas) extruded into walls and a roof, and
// class-1652 lines extruded into raised strips. The perspective module collects these shapes,
// orders them by depth and paints them in one pass at the end of the frame; the painter only
// describes them, in flat-view pixels (the camera's plane), and never draws them itself.
//
// The buildings pass of the drawing context hands jCellPainter::DrawExtrudedAreas and
// DrawExtrudedLines a jRendererDrawing over the context's face collector (jPerspectiveRenderer);
// tests record the calls with jRecordingPerspectiveDrawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/geometry/jPointD.h"
#include "engine/core/jTypes.h"
#include "engine/draw/tilt/jTiltRenderer.h"

class jPerspectiveDrawing {
 public:
  virtual ~jPerspectiveDrawing() = default;

  // One building: all its rings one after the other in points (flat-view pixels), ringCounts the
  // point count of each ring, ending with 0. colour 0x00BBGGRR (already remapped for the night
  // palette); the two heights are the buildings pass's own; rect is the screen rectangle the
  // building may show in; scale the view's scale denominator.
  virtual void DrawBuildingFace(const jPointD* points, const int32_t* ringCounts,
                                uint32_t colour, double lowerHeight, double upperHeight,
                                const jBox& rect, double scale) = 0;

  // One raised strip along count points (flat-view pixels): level orders strips of one object
  // and of the raised level, quarterWidth is a quarter of the line's width in pixels, the three
  // heights are those at the start, the middle and the end of the line; raised is set for the
  // raised level (1) and grounded for every other level.
  virtual void ExtrudeLine(const jPointD* points, int32_t count, uint32_t colour, double level,
                           double quarterWidth, double lowerHeight, double middleHeight,
                           double upperHeight, bool raised, bool grounded) = 0;
};

// Hands the shapes to the face collector: a building stands from the map plane up to its upper
// height; a line becomes a raised strip along its whole length, the quarter width on either side
// of it, with its shadow on the ground when it is raised and tapered ends when it is grounded.
// Without a collector (no memory for it) the shapes are dropped.
class jRendererDrawing final : public jPerspectiveDrawing {
 public:
  explicit jRendererDrawing(jPerspectiveRenderer* renderer) : m_renderer(renderer) {}

  void DrawBuildingFace(const jPointD* points, const int32_t* ringCounts, uint32_t colour,
                        double /*lowerHeight*/, double upperHeight, const jBox& rect,
                        double scale) override {
    if (m_renderer != nullptr) {
      m_renderer->DrawBuildingFace(points, ringCounts, colour, upperHeight, rect, scale);
    }
  }
  void ExtrudeLine(const jPointD* points, int32_t count, uint32_t colour, double level,
                   double quarterWidth, double lowerHeight, double middleHeight,
                   double upperHeight, bool raised, bool grounded) override {
    if (m_renderer != nullptr) {
      m_renderer->AddRaisedStrip(points, count, colour, level, quarterWidth, lowerHeight,
                                 middleHeight, upperHeight, raised, 0.0, 1.0, grounded);
    }
  }

 private:
  jPerspectiveRenderer* m_renderer;
};

// Keeps a copy of every shape handed over, for tests.
class jRecordingPerspectiveDrawing final : public jPerspectiveDrawing {
 public:
  struct Building {
    std::vector<jPointD> points;
    std::vector<int32_t> ringCounts;  // without the terminating 0
    uint32_t colour = 0;
    double lowerHeight = 0.0;
    double upperHeight = 0.0;
    jBox rect;
    double scale = 0.0;
  };
  struct Strip {
    std::vector<jPointD> points;
    uint32_t colour = 0;
    double level = 0.0;
    double quarterWidth = 0.0;
    double lowerHeight = 0.0;
    double middleHeight = 0.0;
    double upperHeight = 0.0;
    bool raised = false;
    bool grounded = false;
  };

  void DrawBuildingFace(const jPointD* points, const int32_t* ringCounts, uint32_t colour,
                        double lowerHeight, double upperHeight, const jBox& rect,
                        double scale) override {
    Building building;
    int64_t total = 0;
    for (const int32_t* ring = ringCounts; ring != nullptr && *ring > 0; ++ring) {
      building.ringCounts.push_back(*ring);
      total += *ring;
    }
    if (points != nullptr) building.points.assign(points, points + total);
    building.colour = colour;
    building.lowerHeight = lowerHeight;
    building.upperHeight = upperHeight;
    building.rect = rect;
    building.scale = scale;
    buildings.push_back(std::move(building));
  }

  void ExtrudeLine(const jPointD* points, int32_t count, uint32_t colour, double level,
                   double quarterWidth, double lowerHeight, double middleHeight,
                   double upperHeight, bool raised, bool grounded) override {
    Strip strip;
    if (points != nullptr && count > 0) strip.points.assign(points, points + count);
    strip.colour = colour;
    strip.level = level;
    strip.quarterWidth = quarterWidth;
    strip.lowerHeight = lowerHeight;
    strip.middleHeight = middleHeight;
    strip.upperHeight = upperHeight;
    strip.raised = raised;
    strip.grounded = grounded;
    strips.push_back(std::move(strip));
  }

  std::vector<Building> buildings;
  std::vector<Strip> strips;
};
