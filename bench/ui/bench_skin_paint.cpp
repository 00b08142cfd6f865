// Skin painting: an item painted from its cache, a full paint of a 12-item menu at 480 x 640
// through the dialog base, a horizontal screen transition (its frame count and frame time), and
// the skinned menu's build, first and repeat paint of 12 items at 480 x 640 and a 30-cell table
// layout's build.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/graphics.h"
#include "platform/Clock.h"
#include "platform/fw/Application.h"
#include "platform/fw/display/HeadlessDisplay.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/SkinPaintKit.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenu.h"
#include "ui/toolkit/menus/CLayoutManager.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinItem.h"
#include "ui/toolkit/skin/SkinStyle.h"
#include "ui/toolkit/skin/SkinUiState.h"

namespace {

using platform::gdi::Rect;

// The screen size each benchmark sets first, and the full-screen rect that its menus, canvases and
// dialogs use.
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 640;

void AddStyles() {
  // Registered styles are cleared first, so each benchmark that calls this gets exactly these two:
  // "button", which items name as their style, and "menuback", which GridMenu::DrawBackground
  // looks up.
  toolkit::ClearSkinStyles();
  toolkit::SkinStyle button;
  button.Read(testsupport::Attributes({{u"bgcolor", u"#2050A0"}, {u"bgcolor2", u"#102040"},
                                       {u"roundrad", u"6"}, {u"border", u"1"},
                                       {u"bordercolor", u"#C0C0C0"}, {u"fontsize", u"9"}}));
  toolkit::AddSkinStyle(u"button", button);
  toolkit::SkinStyle back;
  back.Read(testsupport::Attributes({{u"bgcolor", u"#101830"}, {u"bgcolor2", u"#304060"}}));
  toolkit::AddSkinStyle(u"menuback", back);
}

// Twelve styled items in a 3 x 4 grid over a styled background.
class GridMenu : public toolkit::CSkinMenuTarget {
 public:
  explicit GridMenu(const Rect& area) {
    // Each cell is a third of the area's width and a quarter of its height, placed by column i % 3
    // and row i / 3. At 480 x 640 the cells are 160 x 160, and item 4 sits at column 1, row 1,
    // covering (160, 160) to (320, 320). Integer division can leave a strip at the right or bottom
    // uncovered.
    for (int32_t i = 0; i < 12; ++i) {
      const int32_t w = area.Width() / 3;
      const int32_t h = area.Height() / 4;
      const int32_t x = area.left + (i % 3) * w;
      const int32_t y = area.top + (i / 3) * h;
      items.emplace_back(nullptr, Rect{x, y, x + w, y + h}, nullptr, nullptr, toolkit::kItemButton,
                         u"item", u"", u"Menu item", u"button", u"");
    }
  }
  void DrawBackground(platform::gdi::Dc&, const Rect& rect, GraphicsCanvas* canvas) override {
    // If "menuback" is not registered, no background is drawn at all.
    if (const toolkit::SkinStyle* s = toolkit::FindSkinStyle(u"menuback")) {
      toolkit::FillStyled(*s, rect, canvas);
    }
  }
  void DrawItems(platform::gdi::Dc& dc, const Rect&, GraphicsCanvas* canvas,
                 std::u16string_view) override {
    // The filter text is ignored, and every item is painted in order.
    for (auto& item : items) item.Paint(dc, false, 0, 0, canvas, u"");
  }
  std::vector<toolkit::SkinItem> items;
};

class BenchDialog : public toolkit::CADMBaseDialog {
 public:
  explicit BenchDialog(GridMenu& menu) : CADMBaseDialog(nullptr), m_menu(menu) {}
  ~BenchDialog() override { ResetMenus(); }
  // The dialog's screen content is the grid menu's Draw over the rect and canvas it is given.
  void PaintScreen(platform::gdi::Dc& dc, const Rect& rect, GraphicsCanvas* canvas) override {
    m_menu.Draw(dc, rect, canvas);
  }

 private:
  // A reference, so the menu passed to the constructor must outlive the dialog.
  GridMenu& m_menu;
};

void BM_CachedItemPaint(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  AddStyles();
  testsupport::TestCanvas t(160, 160);
  toolkit::SkinItem item(nullptr, Rect{0, 0, 160, 160}, nullptr, nullptr, toolkit::kItemButton,
                         u"go", u"", u"Go to the finish", u"button", u"");
  // This untimed first paint fills the item's cache, so the loop measures only the cached path.
  item.Paint(t.dc, false, 0, 0, t.canvas, u"");
  for (auto _ : state) {
    benchmark::DoNotOptimize(item.Paint(t.dc, false, 0, 0, t.canvas, u""));
  }
}
BENCHMARK(BM_CachedItemPaint);

void BM_FullMenuPaint480x640(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  AddStyles();
  GridMenu menu(Rect{0, 0, kWidth, kHeight});
  BenchDialog dialog(menu);
  dialog.SetActiveMenu(&menu, 0);
  dialog.SetMenuRect(Rect{0, 0, kWidth, kHeight});
  testsupport::TestCanvas window(kWidth, kHeight);
  // The dialog canvas is obtained before the loop and released by FreeDialogCanvases after it.
  toolkit::GetDialogCanvas(true);
  for (auto _ : state) {
    // Set before every paint, so each timed PaintSkin call asks for a full paint.
    toolkit::SetInputMode(toolkit::kPaintFull);
    dialog.PaintSkin(window.dc, &menu);
  }
  toolkit::FreeDialogCanvases();
}
BENCHMARK(BM_FullMenuPaint480x640)->Unit(benchmark::kMicrosecond);

void BM_HorizontalTransition(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  AddStyles();
  platform::fw::HeadlessDisplay display(platform::fw::DisplayConfig{kWidth, kHeight});
  platform::fw::Application app(display);
  GridMenu menu(Rect{0, 0, kWidth, kHeight});
  BenchDialog dialog(menu);
  dialog.SetMenuRect(Rect{0, 0, kWidth, kHeight});
  dialog.Create(nullptr, Rect{0, 0, kWidth, kHeight});
  dialog.SetActiveMenu(&menu, 0);
  dialog.UpdateWindow();
  uint64_t frames = 0;
  uint64_t ms = 0;
  for (auto _ : state) {
    // Frames are counted as the change in the headless display's present count over one PaintSkin
    // call. Time is measured with the millisecond tick count, so short frames round down.
    const uint32_t presents = display.PresentCount();
    const uint32_t start = platform::TickCountMs();
    toolkit::GetDialogCanvas(true);
    // Input mode 4 is used as it stands. The dialog canvas is requested again on each pass.
    toolkit::SetInputMode(4);
    platform::gdi::Dc dc = dialog.WindowDc();
    dialog.PaintSkin(dc, &menu);
    frames += display.PresentCount() - presents;
    ms += platform::TickCountMs() - start;
  }
  // kAvgIterations reports frames per iteration. ms_per_frame divides total ticks by total frames:
  // for example, 3 iterations, 30 frames and 600 ms give frames = 10 and ms_per_frame = 20. Zero
  // frames report 0 rather than dividing by zero.
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["ms_per_frame"] = frames > 0 ? static_cast<double>(ms) / frames : 0.0;
  dialog.Destroy();
  toolkit::FreeDialogCanvases();
}
BENCHMARK(BM_HorizontalTransition)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 12-item menu (3 x 4) and a layout of 5 rows of 5 cells with a nested table (30 cells).
void LoadMenuSkin() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  // Clearing first leaves this document as the only one loaded, whatever an earlier benchmark
  // added.
  lang->Clear();
  std::u16string xml = u"<skin><menu name='m12' rows='4' cols='3' class='button'><items>";
  for (int i = 0; i < 12; ++i) {
    // Item names run from "ia" to "il", one letter per index from u'a' + 0 to u'a' + 11.
    xml += u"<item name='i" + std::u16string(1, static_cast<char16_t>(u'a' + i)) +
           u"' tip='Menu item'/>";
  }
  xml += u"</items></menu><layout name='l30'><table width='100%' height='100%'>";
  for (int r = 0; r < 5; ++r) {
    // The first row is a fixed 60 high, and the other four are 25% each.
    xml += u"<tr height='" + std::u16string(r == 0 ? u"60" : u"25%") + u"'>";
    for (int c = 0; c < 5; ++c) xml += u"<td width='20%' bgcolor='#203040' invoke='go'/>";
    xml += u"</tr>";
  }
  xml += u"<tr height='40'><td width='100%'><table width='100%' height='100%'><tr height='100%'>"
         u"<td width='50%'/><td width='50%'/></tr></table></td></tr></table></layout></skin>";
  auto doc = std::make_unique<toolkit::CTinyXMLDocument>();
  doc->Load(xml, false);
  // AdoptDocument takes the parsed document by unique_ptr, and the manager then loads from the
  // reference it returns.
  lang->Load(*lang->AdoptDocument(std::move(doc)));
}

void BM_MenuBuild12(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  LoadMenuSkin();
  toolkit::CAdvancedMenu menu;
  menu.Load(u"m12", false);
  // The same loaded menu is rebuilt on every iteration. Clear afterwards removes "m12" so later
  // benchmarks start without it.
  for (auto _ : state) benchmark::DoNotOptimize(menu.Build(Rect{0, 0, kWidth, kHeight}, 0));
  toolkit::CLangManager::Instance()->Clear();
}
BENCHMARK(BM_MenuBuild12)->Unit(benchmark::kMicrosecond);

// The first paint of every item goes through styles and fonts (a fresh build each time).
void BM_MenuFirstDraw12(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  AddStyles();
  LoadMenuSkin();
  toolkit::CAdvancedMenu menu;
  menu.Load(u"m12", false);
  testsupport::TestCanvas window(kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    // The build happens with timing paused, so each timed Draw is the first paint after a fresh
    // build.
    menu.Build(Rect{0, 0, kWidth, kHeight}, 0);
    state.ResumeTiming();
    menu.Draw(window.dc, Rect{0, 0, kWidth, kHeight}, window.canvas);
  }
  toolkit::CLangManager::Instance()->Clear();
}
BENCHMARK(BM_MenuFirstDraw12)->Unit(benchmark::kMicrosecond);

// Aim: under 1 ms; every item comes from its cache.
void BM_MenuRepeatDraw12(benchmark::State& state) {
  shellbase::SetScreenSize(kWidth, kHeight);
  AddStyles();
  LoadMenuSkin();
  toolkit::CAdvancedMenu menu;
  menu.Load(u"m12", false);
  menu.Build(Rect{0, 0, kWidth, kHeight}, 0);
  testsupport::TestCanvas window(kWidth, kHeight);
  // An untimed warm-up paint, so the loop sees only repeat paints.
  menu.Draw(window.dc, Rect{0, 0, kWidth, kHeight}, window.canvas);
  for (auto _ : state) menu.Draw(window.dc, Rect{0, 0, kWidth, kHeight}, window.canvas);
  toolkit::CLangManager::Instance()->Clear();
}
BENCHMARK(BM_MenuRepeatDraw12)->Unit(benchmark::kMicrosecond);

// Aim: under 0.5 ms.
void BM_LayoutBuild30(benchmark::State& state) {
  LoadMenuSkin();
  toolkit::CLayoutItem item;
  for (auto _ : state) {
    // The same layout item is rebuilt on every iteration, and the cells counter reports the size
    // left by the last build.
    benchmark::DoNotOptimize(toolkit::CLayoutManager::Build(item, u"l30", 0, 0, kWidth, kHeight));
  }
  state.counters["cells"] = static_cast<double>(item.Cells().size());
  toolkit::CLangManager::Instance()->Clear();
}
BENCHMARK(BM_LayoutBuild30)->Unit(benchmark::kMicrosecond);

}  // namespace
