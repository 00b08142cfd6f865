// A context host for the application context's tests: it records what the context asked of the
// program's windows (redraws, view timers, posted messages, the title, command-bar checks, menus
// and tap menus) instead of reaching any window. Header-only: only the shell's tests use it.
// The program's worker threads (traffic, map update, GPS) reach the host through the context, so
// every record is kept under `mutex` (the count is atomic); a test reads the records while a
// worker may still run only under that lock, otherwise after the worker is joined.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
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
  bool HasView() const override { return hasView.load(); }
  void SetViewTimer(uint32_t id, uint32_t periodMs) override {
    std::lock_guard<std::mutex> lock(mutex);
    timers[id] = periodMs;
  }
  void KillViewTimer(uint32_t id) override {
    std::lock_guard<std::mutex> lock(mutex);
    timers.erase(id);
    killed.push_back(id);
  }
  void PostToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> lock(mutex);
    posted.push_back({message, wParam, lParam});
  }
  void SetFrameTitle(std::u16string_view text) override {
    std::lock_guard<std::mutex> lock(mutex);
    title = text;
  }
  void CheckCommandButton(uint32_t id, bool checked) override {
    std::lock_guard<std::mutex> lock(mutex);
    checks[id] = checked;
  }
  uint32_t TrackViewMenu(platform::fw::Menu& menu) override {
    std::lock_guard<std::mutex> lock(mutex);
    menuItems.clear();
    for (size_t i = 0; i < menu.Count(); ++i) {
      const platform::fw::MenuItem& item = menu.Item(i);
      if (!item.separator && item.id != 0) menuItems.push_back({item.id, item.enabled});
    }
    ++menusShown;
    return 0;
  }
  void ShowTapMenu(int32_t x, int32_t y) override {
    std::lock_guard<std::mutex> lock(mutex);
    tapMenus.push_back({x, y});
  }
  void SetNextJamRefresh(int64_t localSeconds) override { nextJamRefresh.store(localSeconds); }

  bool ItemEnabled(uint32_t id) const {
    std::lock_guard<std::mutex> lock(mutex);
    for (const MenuItemState& item : menuItems) {
      if (item.id == id) return item.enabled;
    }
    return false;
  }

  mutable std::mutex mutex;
  std::atomic<bool> hasView{true};
  std::atomic<int> invalidations{0};
  std::map<uint32_t, uint32_t> timers;
  std::vector<uint32_t> killed;
  std::vector<Posted> posted;
  std::u16string title;
  std::map<uint32_t, bool> checks;
  std::vector<MenuItemState> menuItems;
  std::atomic<int> menusShown{0};
  std::vector<std::pair<int32_t, int32_t>> tapMenus;
  std::atomic<int64_t> nextJamRefresh{-1};
};

}  // namespace testsupport
