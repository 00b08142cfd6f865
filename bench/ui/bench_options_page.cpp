// An options page of 40 settings records (switches, texts, check lists and single choices) on
// the program's own skin at 240 x 320:
//  - BM_OpenOptionsPage: the page opened as the main menu opens it (rows built, menu loaded and
//    laid out, first paint) and closed. Aim < 10 ms.
//  - BM_FillOptionsRows: the rows rebuilt from the records, as after an edit. Aim < 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/OASettings.h"
#include "tests/support/skin/DefaultSkinSession.h"
#include "tests/support/skin/SkinDialogRunner.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/COptionsDlg.h"

namespace {

constexpr int32_t kWidthPx = 240;
constexpr int32_t kHeightPx = 320;
constexpr int32_t kRecords = 40;

void StartSkin() {
  static std::unique_ptr<testsupport::DefaultSkinSession> session;
  if (session) return;
  shellbase::SetScreenSize(kWidthPx, kHeightPx);
  session = std::make_unique<testsupport::DefaultSkinSession>();
  skinview::ApplySkinPalette(kWidthPx, kHeightPx, false);
}

// The four kinds of record in turn, named apart; switches alternate on and off.
void FillPage(OASettings& page) {
  const char16_t* const poi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
  const char16_t* const scale[] = {u"scale_none", u"scale_linear", u"scale_numeric"};
  for (int32_t i = 0; i < kRecords; ++i) {
    const std::u16string name = u"setting_" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
    switch (i % 4) {
      case 0: page.AddSwitch(name.c_str(), i % 8 == 0); break;
      case 1: page.AddText(name.c_str(), u"some text"); break;
      case 2: page.AddChoices(kOASettingCheckList, name.c_str(), poi, 3)->choices[1].selected = 1; break;
      default: page.AddChoices(kOASettingSingleChoice, name.c_str(), scale, 3)->choices[2].selected = 1; break;
    }
  }
}

void BM_OpenOptionsPage(benchmark::State& state) {
  StartSkin();
  OASettings page;
  FillPage(page);
  testsupport::SkinDialogRunner runner({kWidthPx, kHeightPx});
  for (auto _ : state) {
    screens::COptionsDlg dialog(screens::kOptionsMenu, nullptr);
    dialog.SetPage(page.Records(), page.Count());
    const auto run = runner.Run(dialog, "frame page");
    benchmark::DoNotOptimize(run.frames.size());
  }
}
BENCHMARK(BM_OpenOptionsPage)->Unit(benchmark::kMillisecond);

void BM_FillOptionsRows(benchmark::State& state) {
  StartSkin();
  OASettings page;
  FillPage(page);
  screens::COptionsDlg dialog(screens::kOptionsMenu, nullptr);
  dialog.SetPage(page.Records(), page.Count());
  for (auto _ : state) benchmark::DoNotOptimize(dialog.FillList());
}
BENCHMARK(BM_FillOptionsRows)->Unit(benchmark::kMicrosecond);

}  // namespace
