#include "ui/toolkit/ScriptTargets.h"

#include <algorithm>
#include <vector>

#include "platform/Text.h"
#include "platform/fw/InputScript.h"
#include "ui/toolkit/CADMBaseDialog.h"
#include "ui/toolkit/CAdvancedMenuEx.h"
#include "ui/toolkit/CLayoutItem.h"
#include "ui/toolkit/CVirtKeyboard.h"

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

const SkinItem* FindInMenu(CSkinMenuTarget* target, std::u16string_view name) {
  auto* menu = dynamic_cast<CAdvancedMenu*>(target);
  if (menu == nullptr) return nullptr;
  const SkinItem* item = menu->FindItem(name);
  return item != nullptr && !item->Rect().IsEmpty() ? item : nullptr;
}

// A layout cell is named by its "name" or its "invoke"; an embedded menu by its items.
bool FindInLayout(CSkinMenuTarget* target, std::u16string_view name, platform::gdi::Rect& rect) {
  auto* layout = dynamic_cast<CLayoutItem*>(target);
  if (layout == nullptr) return false;
  for (const SkinItemCell& cell : layout->Cells()) {
    if (platform::EqualsNoCase(cell.attributes.GetRaw(u"name"), name) ||
        platform::EqualsNoCase(cell.attributes.GetRaw(u"invoke"), name)) {
      rect = cell.rect;
      return true;
    }
    if (const SkinItem* item = FindInMenu(cell.menu, name)) {
      rect = item->Rect();
      return true;
    }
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
      if (const SkinItem* item = FindInMenu(target, name)) {
        rect = item->Rect();
      } else if (!FindInLayout(target, name, rect)) {
        continue;
      }
      const platform::fw::InputStep tap = TapAt(*dialog, rect);
      x = tap.x;
      y = tap.y;
      return true;
    }
    return false;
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
      const bool multiTap = !oneTap && name.size() >= 2;
      if (multiTap && m_lastKeyboard == keyboard && m_lastKey == name) {
        platform::fw::InputStep wait;
        wait.kind = platform::fw::InputStepKind::Wait;
        wait.ms = kCommitWaitMs;
        steps.push_back(wait);
      }
      const size_t taps = multiTap ? at + 1 : 1;
      for (size_t i = 0; i < taps; ++i) steps.push_back(TapAt(*dialog, item.Rect()));
      m_lastKeyboard = keyboard;
      m_lastKey = multiTap ? name : std::u16string();
      return 1;
    }
    // Another case or another layout: switch and try the same character again.
    const SkinItem* change = caseless != nullptr ? keyboard->FindItem(kButtonCaps) : nullptr;
    if (change == nullptr) change = keyboard->FindItem(kButtonNextLayout);
    if (change == nullptr || change->Rect().IsEmpty()) return -1;
    steps.push_back(TapAt(*dialog, change->Rect()));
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
