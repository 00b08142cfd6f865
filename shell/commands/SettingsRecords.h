// The settings records of the skinned menus: the fixed list of named options that the menus show
// with their current state (BuildSettingsList) and that the program applies back once a menu
// changed them (ApplySettingsSubset). Both work on the one global document and its context.
//
// The list, in order: 36 switches, the two texts (login and password), 15 one-of lists and four
// several-of lists. Every record is built from what the document and the context hold now; a
// record applies only when its changed byte is set, so a list handed back untouched changes
// nothing. Where a record stands for a command of the command set, applying it sends that
// command (NamedCommands.h) rather than repeating its handler here.
#pragma once

#include <cstdint>

#include "engine/core/OASettings.h"
#include "shell/commands/CommandSet.h"

namespace shell {

class OrtaviaDoc;

// Counts of the list, by kind.
inline constexpr int32_t kSettingsSwitchCount = 36;
inline constexpr int32_t kSettingsTextCount = 2;
inline constexpr int32_t kSettingsOneOfCount = 15;
inline constexpr int32_t kSettingsSeveralOfCount = 4;
inline constexpr int32_t kSettingsRecordCount =
    kSettingsSwitchCount + kSettingsTextCount + kSettingsOneOfCount + kSettingsSeveralOfCount;

// The "scale" list shows the command set's kScalePresets; the ticked one is the preset whose band
// (from the midpoint with the previous preset up to, not including, the midpoint with the next;
// the last band ends at kScaleBandEnd) holds the view's scale.
inline constexpr double kScaleBandEnd = 1e9;
// The preset index whose band holds scale, or -1 when none does.
int32_t ScalePresetIndex(double scale);

// The jam refresh switch: the timer period and the first refresh after switching on.
inline constexpr uint32_t kJamRefreshSwitchTimerMs = 180000;
inline constexpr int64_t kJamRefreshSwitchFirstS = 210;

// The on-screen button records and the bits of the button set they stand for.
struct ScreenButtonRecord {
  const char16_t* name;
  uint32_t bit;
};
inline constexpr ScreenButtonRecord kScreenButtonRecords[] = {
    {u"subset_SB_quick", 0x100},   {u"subset_SB_finish", 0x200}, {u"subset_SB_zoom", 0x4},
    {u"subset_SB_GPS", 0x8},       {u"subset_SB_incline", 0x1000},
    {u"subset_SB_invisible", 0x1}};
// The bit every button set keeps.
inline constexpr uint32_t kScreenButtonsFixedBit = 0x80;

// The language pack's text of the box shown when the 3D buildings are asked for without the
// 3D library.
inline constexpr char16_t kNo3DModelsText[] = u"@no_3d_models";

// Fills records (emptied first) in the order above: 1, or 0 without a document or when memory
// ran out (records then empty).
int BuildSettingsList(OASettings& records);
int BuildSettingsList(OrtaviaDoc& doc, OASettings& records);

// Applies every record of the count whose changed byte is set, in array order: 1, or 0 without
// a document. Unknown names and records of the wrong kind are passed over.
int ApplySettingsSubset(OASettingRecord* records, int32_t count);
int ApplySettingsSubset(OrtaviaDoc& doc, OASettingRecord* records, int32_t count);

}  // namespace shell
