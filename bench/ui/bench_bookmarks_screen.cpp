// The bookmarks screen opened on 2000 bookmarks at 240 x 320 on the default pack: construction
// (the point order), the fill through a private address index, the "GeneratedBookmarks" menu,
// the layout of its three menus and the first paint, run modally through the headless dialog
// runner until the first frame. Aim < 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "engine/core/points/jPointList.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "ui/screens/bookmarks/CBMarksDlg.h"

namespace {

constexpr int32_t kWidthPx = 240;
constexpr int32_t kHeightPx = 320;
constexpr int kPoints = 2000;
constexpr uint32_t kNameSeed = 7;

void BM_OpenBookmarks(benchmark::State& state) {
  shellbase::SetScreenSize(kWidthPx, kHeightPx);
  static auto skin = std::make_unique<testsupport::DefaultSkinSession>(1252);
  if (!skin->Written()) {
    state.SkipWithError("no default pack");
    return;
  }
  // Names in no order, some sharing their start, as a user's bookmarks do.
  jPointList bookmarks;
  std::mt19937 random(kNameSeed);
  std::uniform_int_distribution<int> letter(0, 25);
  for (int i = 0; i < kPoints; ++i) {
    std::string name;
    for (int k = 0; k < 3 + i % 9; ++k) name += static_cast<char>((k == 0 ? 'A' : 'a') + letter(random));
    name += " " + std::to_string(i);
    bookmarks.Push(0.9 + i * 1e-5, 0.6 + i * 1e-5)->SetName(platform::Utf8ToUtf16(name));
  }
  testsupport::SkinDialogRunner runner({kWidthPx, kHeightPx});
  for (auto _ : state) {
    screens::CBMarksDlg dialog(&bookmarks, false, u"bookmarks", u"bmaction", nullptr);
    const auto run = runner.Run(dialog, "frame opened\n");
    benchmark::DoNotOptimize(run.frames.size());
  }
}
BENCHMARK(BM_OpenBookmarks)->Unit(benchmark::kMillisecond);

}  // namespace
