// A whole 3D scene for the tile grid's tests: a software device on the default profile, the
// library's device state, a model database over model files written by the model-file writer,
// the grid, the camera and the view. A counting wrapper stands between the grid and the
// database so tests see which tiles were loaded; the device's draw log shows the passes.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "relief3d/CCamera3D.h"
#include "relief3d/CDevice3D.h"
#include "relief3d/models/CModelDatabase.h"
#include "relief3d/CTileGrid3D.h"
#include "relief3d/CView3D.h"
#include "tests/relief3d/ModelScenes.h"
#include "tests/relief3d/device/DeviceScene.h"
#include "tests/support/program/TempFolder.h"

namespace relief3dtest {

// Forwards every IModelDatabase call to the inner database. It records each LoadTile call, refuses
// loads at or past failLoadsFrom, and lets tests rewrite the object and section info the inner
// database reports.
class CountingDatabase : public relief3d::IModelDatabase {
 public:
  explicit CountingDatabase(relief3d::IModelDatabase* inner) : m_inner(inner) {}

  std::vector<std::pair<int, int>> loads;  // every LoadTile call, (column, row)
  int failLoadsFrom = -1;                  // column from which LoadTile refuses
  // Counts reported other than the file says, to reach limits the writer will not write.
  std::function<void(relief3d::ObjectInfo&)> editObject;
  std::function<void(relief3d::SectionInfo&)> editSection;

  int GetFileBounds(relief3d::FileBounds& b) override { return m_inner->GetFileBounds(b); }
  int GetAreaHeader(int area, relief3d::AreaHeader& h) override {
    return m_inner->GetAreaHeader(area, h);
  }
  int LoadTile(int column, int row, relief3d::TileBox& box) override {
    loads.emplace_back(column, row);
    // The load is recorded before this check, so refused loads appear in loads too. With
    // failLoadsFrom = 2, columns 2 and up return 0 without reaching the inner database.
    if (failLoadsFrom >= 0 && column >= failLoadsFrom) return 0;
    return m_inner->LoadTile(column, row, box);
  }
  int GetTileObjects(int column, int row, uint16_t& count, const uint8_t*& first) override {
    return m_inner->GetTileObjects(column, row, count, first);
  }
  int GetObjectInfo(const uint8_t* o, relief3d::ObjectInfo& i) override {
    const int result = m_inner->GetObjectInfo(o, i);
    // editObject sees the info only when the inner call succeeded.
    if (result && editObject) editObject(i);
    return result;
  }
  int GetObjectBox(const uint8_t* o, relief3d::ModelBox& b) override {
    return m_inner->GetObjectBox(o, b);
  }
  const uint8_t* NextObject(const uint8_t* o) override { return m_inner->NextObject(o); }
  int GetSectionInfo(const uint8_t* s, relief3d::SectionInfo& i) override {
    const int result = m_inner->GetSectionInfo(s, i);
    // Unlike editObject, editSection runs even when the inner call returned 0.
    if (editSection) editSection(i);
    return result;
  }
  int GetSectionBox(const uint8_t* s, relief3d::ModelBox& b) override {
    return m_inner->GetSectionBox(s, b);
  }
  const uint8_t* NextSection(const uint8_t* s) override { return m_inner->NextSection(s); }
  const uint8_t* GetPositions(const uint8_t* s, uint16_t f) override {
    return m_inner->GetPositions(s, f);
  }
  const uint8_t* GetNormals(const uint8_t* s, uint16_t f) override {
    return m_inner->GetNormals(s, f);
  }
  const uint8_t* GetColors(const uint8_t* s, uint16_t f) override {
    return m_inner->GetColors(s, f);
  }
  const uint8_t* GetTexCoords(const uint8_t* s, uint16_t f) override {
    return m_inner->GetTexCoords(s, f);
  }
  const uint8_t* GetIndices(const uint8_t* s, uint16_t f) override {
    return m_inner->GetIndices(s, f);
  }
  int GetTexture(uint32_t offset, relief3d::TextureInfo& t) override {
    return m_inner->GetTexture(offset, t);
  }
  void FreeTileBlocks() override { m_inner->FreeTileBlocks(); }
  int HasImage() override { return m_inner->HasImage(); }
  void SetMapNames(int count, const char16_t* const* names) override {
    m_inner->SetMapNames(count, names);
  }
  int SelectModelFile(double lon, double lat, int& changed) override {
    return m_inner->SelectModelFile(lon, lat, changed);
  }
  void CloseFile() override { m_inner->CloseFile(); }
  void ForgetSelection() override { m_inner->ForgetSelection(); }

 private:
  // Not owned: the inner database must outlive the wrapper, which TileScene ensures by declaring
  // m_database before counting.
  relief3d::IModelDatabase* m_inner;
};

class TileScene {
 public:
  // The default frame is 240×320. Project reuses the same width and height so the projection
  // matches the back buffer.
  explicit TileScene(const dc3writer::SceneSpec& scene, uint32_t width = 240,
                     uint32_t height = 320)
      : m_device(width, height), m_width(width), m_height(height) {
    std::string error;
    EXPECT_TRUE(dc3writer::WriteSceneFile(scene, m_folder.File(u"m.DC3"), nullptr, &error))
        << error;
    m_mapName = m_folder.File(u"m.dcm");
    const char16_t* names[] = {m_mapName.c_str()};
    m_database.SetMapNames(1, names);
    // The state is attached to counting rather than to m_database, so its database calls pass
    // through the wrapper as well.
    state.Attach(&counting, m_device.Device());
    // The draw log is on from construction, so every pass drawn in a test is logged.
    m_device.Device()->EnableDrawLog(true);
  }

  int Project(double lon, double lat, double scale, float yaw, float pitch) {
    return view.SetProjection(lon, lat, scale, 45.0f, 1.0f, m_width, m_height, yaw, pitch, 3.0f,
                              1);
  }

  relief3d::device::SoftDevice* Device() { return m_device.Device(); }

 private:
  // Members are built in declaration order: the folder, the database, the device, then counting,
  // the state, the grid, the camera and the view. Destruction runs in reverse, so each object
  // outlives those that hold a pointer to it.
  testsupport::TempFolder m_folder;
  std::u16string m_mapName;
  relief3d::CModelDatabase m_database;
  DeviceScene m_device;
  uint32_t m_width;
  uint32_t m_height;

 public:
  CountingDatabase counting{&m_database};
  relief3d::CDevice3D state;
  relief3d::CTileGrid3D grid{&counting, &state};
  relief3d::CCamera3D camera;
  relief3d::CView3D view{&camera, &grid};
};

}  // namespace relief3dtest
