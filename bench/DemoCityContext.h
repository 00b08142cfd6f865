// Shared by the benchmarks that draw through the application's context: the demo city (grid 10,
// seed 1) written into a fresh program folder with the program's font, and the context over a
// headless display showing it at 1:12 000. Screens of 480 pixels and more across are 192 dots
// per inch, smaller ones 96. The caller adds what it needs (a skin pack, marker state) and
// presents the first frame.
#pragma once

#include <memory>
#include <string>

#include "platform/files/File.h"
#include "platform/Text.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "shell/context/OrtaviaContext.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/program/TempFolder.h"
#include "tests/support/program/TempProfile.h"
#include "tools/mapgen/city/DemoCity.h"

namespace bench {

class DemoCityContext {
 public:
  DemoCityContext(int32_t width, int32_t height)
      : m_display(platform::fw::DisplayConfig{width, height, width >= 480 ? 192 : 96}),
        m_rect{0, 0, width - 1, height - 1} {
    std::string font;
    if (platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR) + u"/system.oaf",
                                font)) {
      platform::WriteFileAtomically(m_folder.File(u"system.oaf"), font);
    }
    const std::u16string path = m_folder.File(u"democity.dcm");
    std::string error;
    if (!mapgen::WriteDemoCity(mapgen::CityOptions{10, 1}, path, nullptr, &error)) {
      m_error = "the demo city could not be written: " + error;
      return;
    }
    m_store = m_profile.Open();
    m_context = std::make_unique<shell::OrtaviaContext>(&m_display, *m_store);
    m_context->SetViewSize(width, height);
    if (!testsupport::AddUnopenedMap(*m_context, path) || m_context->SelectMapByName(path) != 0) {
      m_error = "the demo city did not open";
      return;
    }
    m_context->ShowWholeMap();
    m_context->SetScale(12000.0);
  }

  // Empty while everything was made.
  const std::string& Error() const { return m_error; }
  void Fail(std::string error) { m_error = std::move(error); }
  shell::OrtaviaContext& Context() { return *m_context; }
  const jBox& Rect() const { return m_rect; }
  std::u16string File(std::u16string_view name) const { return m_folder.File(name); }

 private:
  testsupport::ScopedProgramFolder m_folder;
  testsupport::TempProfile m_profile;
  platform::fw::HeadlessDisplay m_display;
  std::unique_ptr<platform::SettingsStore> m_store;
  std::unique_ptr<shell::OrtaviaContext> m_context;
  jBox m_rect;
  std::string m_error;
};

}  // namespace bench
