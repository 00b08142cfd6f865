// The main menu on the program's own skin:
//  - BM_InitMainMenus: the menu module's start-up at 480 x 640 on a freshly loaded pack (screen
//    list, settings items, every layout built, the double-size image set's images decoded, the
//    palette applied). Aim < 150 ms.
//  - BM_ShowScreen: one screen change of the open menu at 240 x 320 to its painted screen (the
//    layout taken from the cache, laid out and painted). Aim < 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/fw/VirtualKeys.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "ui/screens/menu/CMainMenuDlg.h"
#include "ui/screens/menu/MenuScreens.h"

namespace {

constexpr uint32_t kKeyMeasure = platform::fw::kVkF12;

void BM_InitMainMenus(benchmark::State& state) {
  shellbase::SetScreenSize(480, 640);
  std::unique_ptr<testsupport::DefaultSkinSession> session;
  for (auto _ : state) {
    state.PauseTiming();
    session.reset();
    session = std::make_unique<testsupport::DefaultSkinSession>();
    state.ResumeTiming();
    screens::InitMainMenus();
  }
  session.reset();
}
BENCHMARK(BM_InitMainMenus)->Unit(benchmark::kMillisecond);

// The menu measures itself while it is shown: a key starts the timed loop.
class MeasuredMenu final : public screens::CMainMenuDlg {
 public:
  MeasuredMenu(benchmark::State& state) : CMainMenuDlg(0, u"StartUp1"), m_state(state) {}
  void OnKeyDown(uint32_t key, uint32_t flags) override {
    if (key != kKeyMeasure) {
      CMainMenuDlg::OnKeyDown(key, flags);
      return;
    }
    bool second = false;
    for (auto _ : m_state) {
      ShowScreen(second ? u"mainscreens" : u"StartUp1");
      UpdateWindow();
      second = !second;
    }
    OnCancel();
  }

 private:
  benchmark::State& m_state;
};

void BM_ShowScreen(benchmark::State& state) {
  shellbase::SetScreenSize(240, 320);
  testsupport::DefaultSkinSession session;
  screens::InitMainMenus();
  testsupport::SkinDialogRunner runner({240, 320});
  MeasuredMenu menu(state);
  runner.Run(menu, "wait 100\nkey " + std::to_string(kKeyMeasure) + "\nwait 50\n",
             [&menu] { return menu.DoModal(); });
}
BENCHMARK(BM_ShowScreen)->Unit(benchmark::kMillisecond);

}  // namespace
