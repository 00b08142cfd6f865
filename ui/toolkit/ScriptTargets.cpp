#include "ui/toolkit/ScriptTargets.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Text.h"
#include "platform/fw/InputScript.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/toolkit/menus/CLayoutItem.h"
#include "ui/toolkit/lists/CVirtKeyboard.h"

namespace toolkit {
namespace {

// A key pressed again within the multi-tap pause cycles its character: the pause and one menu
// timer tick let the first one commit.
inline constexpr uint32_t kCommitWaitMs = kMultiTapTimeoutMs + 2 * kMenuTimerMs;

std::vector<CADMBaseDialog*>& Shown() {
  static std::vector<CADMBaseDialog*> dialogs;
  return dialogs;
}

platform::fw::InputStep TapAt(const CADMBaseDialog& dialog, const platform::gdi::Rect& rect) {
  const platform::gdi::Rect origin = dialog.ScreenRect();
  platform::fw::InputStep tap;
  tap.kind = platform::fw::InputStepKind::Tap;
  tap.x = origin.left + (rect.left + rect.right) / 2;
  tap.y = origin.top + (rect.top + rect.bottom) / 2;
  return tap;
}

inline constexpr int32_t kProbeStepPx = 2;

// A point of the item that a tap reaches: its centre unless an item before it covers that, else
// the reachable point nearest the centre; false when every point is covered.
bool ReachablePoint(CSkinMenuTarget& menu, const SkinItem& item, platform::gdi::Rect& point) {
  const platform::gdi::Rect& r = item.Rect();
  const int32_t cx = (r.left + r.right) / 2;
  const int32_t cy = (r.top + r.bottom) / 2;
  bool found = menu.HitTest(cx, cy) == &item;
  int64_t best = found ? 0 : INT64_MAX;
  point = {cx, cy, cx + 1, cy + 1};
  for (int32_t y = r.top; !found && y < r.bottom; y += kProbeStepPx) {
    for (int32_t x = r.left; x < r.right; x += kProbeStepPx) {
      const int64_t d = int64_t{x - cx} * (x - cx) + int64_t{y - cy} * (y - cy);
      if (d < best && menu.HitTest(x, y) == &item) {
        best = d;
        point = {x, y, x + 1, y + 1};
      }
    }
  }
  return best != INT64_MAX;
}

// The named item of a menu as a one-pixel rectangle a tap reaches.
const SkinItem* FindInMenu(CSkinMenuTarget* target, std::u16string_view name,
                           platform::gdi::Rect* point = nullptr) {
  auto* menu = dynamic_cast<CAdvancedMenu*>(target);
  if (menu == nullptr) return nullptr;
  SkinItem* item = menu->FindItem(name);
  if (item == nullptr || item->Rect().IsEmpty()) return nullptr;
  platform::gdi::Rect reach;
  if (!ReachablePoint(*menu, *item, reach)) return nullptr;
  if (point != nullptr) *point = reach;
  return item;
}

// A layout cell is named by its "name", its "invoke" or the command that invokes (the item a
// menu screen shows there); an embedded menu by its items.
bool FindInLayout(CSkinMenuTarget* target, std::u16string_view name, platform::gdi::Rect& rect) {
  auto* layout = dynamic_cast<CLayoutItem*>(target);
  if (layout == nullptr) return false;
  for (const SkinItemCell& cell : layout->Cells()) {
    std::u16string command;
    if (cell.IsNamed(name, command)) {
      rect = cell.rect;
      return true;
    }
    if (FindInMenu(cell.menu, name, &rect) != nullptr) return true;
  }
  return false;
}

class Resolver final : public platform::fw::ScriptTargetResolver {
 public:
  bool LocateItem(std::u16string_view name, int32_t& x, int32_t& y) override {
    CADMBaseDialog* dialog = TopSkinnedDialog();
    if (dialog == nullptr) return false;
    for (CSkinMenuTarget* target : {dialog->MouseTarget(), dialog->KeyboardTarget()}) {
      platform::gdi::Rect rect;
      if (FindInMenu(target, name, &rect) == nullptr && !FindInLayout(target, name, rect)) continue;
      const platform::fw::InputStep tap = TapAt(*dialog, rect);
      x = tap.x;
      y = tap.y;
      return true;
    }
    return false;
  }

  bool Settled() override {
    CADMBaseDialog* dialog = TopSkinnedDialog();
    const auto* keyboard =
        dialog != nullptr ? dynamic_cast<const CVirtKeyboard*>(dialog->MouseTarget()) : nullptr;
    return keyboard == nullptr || !keyboard->FilterPending();
  }

  int32_t TypeSteps(std::u16string_view text, std::vector<platform::fw::InputStep>& steps) override {
    CADMBaseDialog* dialog = TopSkinnedDialog();
    auto* keyboard = dialog != nullptr ? dynamic_cast<CAdvancedMenuEx*>(dialog->MouseTarget()) : nullptr;
    if (keyboard == nullptr || text.empty()) return -1;
    const char16_t wanted = text[0];
    const auto* list = dynamic_cast<const CVirtKeyboard*>(keyboard);
    const bool oneTap = list != nullptr && list->IsT9Mode();
    const SkinItem* caseless = nullptr;
    for (const SkinItem& item : keyboard->Items()) {
      const std::u16string name = item.GetName();
      // Named buttons (Backspace, cursor keys) act instead of typing their names.
      if (keyboard->IsControlButton(&item) || keyboard->HasButtonHandler(name) ||
          item.Rect().IsEmpty()) {
        continue;
      }
      const size_t at = name.find(wanted);
      if (at == std::u16string::npos) {
        if (caseless == nullptr && platform::ToUpper(name).find(platform::ToUpper(text.substr(0, 1))) !=
                                       std::u16string::npos) {
          caseless = &item;
        }
        continue;
      }
      platform::gdi::Rect reach;
      if (!ReachablePoint(*keyboard, item, reach)) continue;
      const bool multiTap = !oneTap && name.size() >= 2;
      if (multiTap && m_lastKeyboard == keyboard && m_lastKey == name) {
        platform::fw::InputStep wait;
        wait.kind = platform::fw::InputStepKind::Wait;
        wait.ms = kCommitWaitMs;
        steps.push_back(wait);
      }
      const size_t taps = multiTap ? at + 1 : 1;
      for (size_t i = 0; i < taps; ++i) steps.push_back(TapAt(*dialog, reach));
      m_lastKeyboard = keyboard;
      m_lastKey = multiTap ? name : std::u16string();
      return 1;
    }
    // Another case or another layout: switch and try the same character again.
    platform::gdi::Rect reach;
    const SkinItem* change =
        caseless != nullptr ? FindInMenu(keyboard, kButtonCaps, &reach) : nullptr;
    if (change == nullptr) change = FindInMenu(keyboard, kButtonNextLayout, &reach);
    if (change == nullptr) return -1;
    steps.push_back(TapAt(*dialog, reach));
    m_lastKey.clear();
    return 0;
  }

 private:
  const CAdvancedMenuEx* m_lastKeyboard = nullptr;
  std::u16string m_lastKey;  // the multi-tap key typed last
};

}  // namespace

void NoteDialogShown(CADMBaseDialog* dialog) {
  static Resolver resolver;
  platform::fw::SetScriptTargetResolver(&resolver);
  NoteDialogGone(dialog);
  Shown().push_back(dialog);
}

void NoteDialogGone(CADMBaseDialog* dialog) {
  auto& shown = Shown();
  shown.erase(std::remove(shown.begin(), shown.end(), dialog), shown.end());
}

CADMBaseDialog* TopSkinnedDialog() {
  for (auto it = Shown().rbegin(); it != Shown().rend(); ++it) {
    if ((*it)->IsCreated()) return *it;
  }
  return nullptr;
}

}  // namespace toolkit
