// The application context's overlay pass alone, over a finished frame of the demo city (grid
// 10, seed 1) with the program's font: the first buffer is copied into the second and the
// overlays are drawn over it, with the six marker buttons shown (their images from a generated
// skin pack) and the GPS port-search indicator running. Arguments: screen width and height
// (240 x 320 at 96 dots per inch, 480 x 640 at 192). Times in milliseconds; aim below 3 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Graphics/graphics.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/fw/HeadlessDisplay.h"
#include "shell/OrtaviaContext.h"
#include "tests/support/DrawContextMaps.h"
#include "tests/support/SkinPackBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TempProfile.h"
#include "tools/mapgen/DemoCity.h"

namespace {

bool WritePack(const std::u16string& path) {
  testsupport::SkinPackBuilder pack;
  for (const char* name :
       {"cm_start", "cm_finish", "cm_addbookmark", "cm_point", "cm_delpoint", "cm_info"}) {
    pack.AddGif(std::string("day/") + name + ".gif", gifwriter::GradientGif(30, 30, 8));
    pack.AddGif(std::string("day_2x/") + name + ".gif", gifwriter::GradientGif(60, 60, 8));
  }
  return pack.WriteTo(path);
}

class OverlaySetup {
 public:
  OverlaySetup(int32_t width, int32_t height)
      : m_display(platform::fw::DisplayConfig{width, height, width >= 480 ? 192 : 96}),
        m_rect{0, 0, width - 1, height - 1} {
    std::string font;
    if (platform::ReadWholeFile(platform::Utf8ToUtf16(ORTNAV_PROGRAM_FOLDER_DIR) + u"/system.oaf",
                                font)) {
      platform::WriteFileAtomically(m_folder.File(u"system.oaf"), font);
    }
    if (!WritePack(m_folder.File(u"LangPack.rsr"))) {
      m_error = "the skin pack could not be written";
      return;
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
    m_context->markerMode = 2;
    m_context->portSearchStep = 5;
    m_context->Present(nullptr, m_rect);
  }

  const std::string& Error() const { return m_error; }
  shell::OrtaviaContext& Context() { return *m_context; }
  const jBox& Rect() const { return m_rect; }

 private:
  testsupport::ScopedProgramFolder m_folder;
  testsupport::TempProfile m_profile;
  platform::fw::HeadlessDisplay m_display;
  std::unique_ptr<platform::SettingsStore> m_store;
  std::unique_ptr<shell::OrtaviaContext> m_context;
  jBox m_rect;
  std::string m_error;
};

void BM_OverlayFrame(benchmark::State& state) {
  OverlaySetup setup(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  if (!setup.Error().empty()) {
    state.SkipWithError(setup.Error().c_str());
    return;
  }
  shell::OrtaviaContext& context = setup.Context();
  const jBox& rect = setup.Rect();
  for (auto _ : state) {
    CanvasCopy(context.Canvas(1), context.Canvas(0));
    context.ShowOverlays(nullptr, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  }
}
BENCHMARK(BM_OverlayFrame)->Args({240, 320})->Args({480, 640})->Unit(benchmark::kMillisecond);

}  // namespace
