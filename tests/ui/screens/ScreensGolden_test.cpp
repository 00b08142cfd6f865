// The map choice list with groups and an options page with check and choice rows on the
// program's own skin at 240 x 320, in English and Russian, by day and by night.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/OASettings.h"
#include "tests/support/DefaultSkinSession.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/KeyboardSkinSession.h"
#include "tests/support/SkinDialogRunner.h"
#include "tests/support/SkinPaintKit.h"
#include "tools/skinview/SkinPalette.h"
#include "ui/screens/CAtlasDlg.h"
#include "ui/screens/COptionsDlg.h"

namespace {

constexpr int32_t kWidth = 240;
constexpr int32_t kHeight = 320;

struct Look {
  int codePage;
  const char* language;
  bool night;
};

constexpr Look kLooks[] = {
    {1252, "en", false}, {1252, "en", true}, {1251, "ru", false}, {1251, "ru", true}};

// The skin in the look's language and palette on a 240 x 320 screen, and its runner.
struct LookSession {
  explicit LookSession(const Look& look) : skin(look.codePage) {
    skinview::ApplySkinPalette(kWidth, kHeight, look.night);
  }
  testsupport::DefaultSkinSession skin;
  testsupport::ScreenSizeGuard screen{kWidth, kHeight};
  testsupport::SkinDialogRunner runner{{kWidth, kHeight}};
};

std::u16string Golden(const char* name, const Look& look) {
  return testsupport::PaletteGolden(__FILE__, std::string(name) + look.language, look.night, kWidth);
}

TEST(ScreensGolden, AMapListWithGroupsAndTicks) {
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    std::vector<std::u16string> texts = {u"democity", u"Europe\\Andorra", u"Europe\\Monaco",
                                         u"Россия\\Москва", u"Россия\\Санкт-Петербург"};
    std::vector<screens::AtlasEntry> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      entries[i].text = texts[i].c_str();
      entries[i].checked = i == 0 || i == 2 ? 1 : 0;
    }
    screens::CAtlasDlg dialog(u"atlas", nullptr);
    dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), false, true);
    dialog.Select(2);
    const auto run = session.runner.Run(dialog, "wait 200\nframe list");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("list"), Golden("atlas_groups_", look)));
  }
}

TEST(ScreensGolden, AnOptionsPageWithCheckAndChoiceRows) {
  const char16_t* const poi[] = {u"warn_POI_radar", u"warn_POI_fuel", u"warn_POI_police"};
  const char16_t* const scale[] = {u"scale_none", u"scale_linear", u"scale_numeric"};
  for (const Look& look : kLooks) {
    SCOPED_TRACE(std::string(look.language) + (look.night ? " night" : " day"));
    LookSession session(look);
    ASSERT_TRUE(session.skin.Written());
    OASettings page;
    page.AddSwitch(u"gps", true);
    page.AddSwitch(u"north_up", false);
    page.AddChoices(kOASettingSingleChoice, u"scale", scale, 3)->choices[1].selected = 1;
    OASettingRecord* warn = page.AddChoices(kOASettingCheckList, u"subset_warn_POI", poi, 3);
    warn->choices[0].selected = 1;
    warn->choices[2].selected = 1;
    page.AddText(u"subset_login", u"driver");
    screens::COptionsDlg dialog(screens::OptionsMenuFor(page.Records(), page.Count()), nullptr);
    dialog.SetPage(page.Records(), page.Count());
    const auto run = session.runner.Run(dialog, "wait 200\nkey down\nkey down\nkey down\nwait 100\nframe page");
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(testsupport::MatchesGolden(run.frames.at("page"), Golden("options_page_", look)));
  }
}

}  // namespace
