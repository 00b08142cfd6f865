// A context host for the application context's tests: it records what the context asked of the
// program's windows (redraws, view timers, posted messages, the title, command-bar checks, menus
// and tap menus) instead of reaching any window. Header-only: only the shell's tests use it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/fw/controls/Menu.h"
#include "shell/context/ContextHost.h"

namespace testsupport {

class FakeContextHost final : public shell::ContextHost {
 public:
  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  struct MenuItemState {
    uint32_t id;
    bool enabled;
  };

  void InvalidateViews() override { ++invalidations; }
  bool HasView() const override { return hasView; }
  void SetViewTimer(uint32_t id, uint32_t periodMs) override { timers[id] = periodMs; }
  void KillViewTimer(uint32_t id) override {
    timers.erase(id);
    killed.push_back(id);
  }
  void PostToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    posted.push_back({message, wParam, lParam});
  }
  void SetFrameTitle(std::u16string_view text) override { title = text; }
  void CheckCommandButton(uint32_t id, bool checked) override { checks[id] = checked; }
  uint32_t TrackViewMenu(platform::fw::Menu& menu) override {
    menuItems.clear();
    for (size_t i = 0; i < menu.Count(); ++i) {
      const platform::fw::MenuItem& item = menu.Item(i);
      if (!item.separator && item.id != 0) menuItems.push_back({item.id, item.enabled});
    }
    ++menusShown;
    return 0;
  }
  void ShowTapMenu(int32_t x, int32_t y) override { tapMenus.push_back({x, y}); }
  void SetNextJamRefresh(int64_t localSeconds) override { nextJamRefresh = localSeconds; }

  bool ItemEnabled(uint32_t id) const {
    for (const MenuItemState& item : menuItems) {
      if (item.id == id) return item.enabled;
    }
    return false;
  }

  bool hasView = true;
  int invalidations = 0;
  std::map<uint32_t, uint32_t> timers;
  std::vector<uint32_t> killed;
  std::vector<Posted> posted;
  std::u16string title;
  std::map<uint32_t, bool> checks;
  std::vector<MenuItemState> menuItems;
  int menusShown = 0;
  std::vector<std::pair<int32_t, int32_t>> tapMenus;
  int64_t nextJamRefresh = -1;
};

}  // namespace testsupport
