// Commands: numbered actions (menu items, buttons, keys) and their update rules. A command
// target holds a table {id -> handler, update handler}; routing asks targets in a fixed order
// (view, document, frame, application) and the first that has an entry for the id handles it.
// An update handler fills a CmdUI (enabled, checked, text) before a menu shows the item.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::fw {

class CmdUI {
 public:
  explicit CmdUI(uint32_t id) : m_id(id) {}
  uint32_t Id() const { return m_id; }
  void Enable(bool on = true) { m_enabled = on; }
  void SetCheck(int check = 1) { m_checked = check != 0; }
  void SetText(std::u16string text) { m_text = std::move(text); }

  bool Enabled() const { return m_enabled; }
  bool Checked() const { return m_checked; }
  const std::optional<std::u16string>& Text() const { return m_text; }

 private:
  uint32_t m_id;
  bool m_enabled = true;
  bool m_checked = false;
  std::optional<std::u16string> m_text;
};

class CommandTarget {
 public:
  using Handler = std::function<void()>;
  using UpdateHandler = std::function<void(CmdUI&)>;

  virtual ~CommandTarget();

  // Declares the handlers of one command id (either may be empty); declaring again replaces.
  void OnCommandId(uint32_t id, Handler handler, UpdateHandler update = nullptr);
  // Ids lo..hi share one handler that is told the id.
  void OnCommandRange(uint32_t lo, uint32_t hi, std::function<void(uint32_t)> handler);

  // This target's own entry: runs the handler (ui null) or the update handler; false when
  // this target has none for the id.
  bool HandleOwn(uint32_t id, CmdUI* ui);
  // The whole route from this target; the base routes to its own table only.
  virtual bool RouteCommand(uint32_t id, CmdUI* ui);

 private:
  struct Entry {
    Handler handler;
    UpdateHandler update;
  };
  std::unordered_map<uint32_t, Entry> m_table;
  struct Range {
    uint32_t lo;
    uint32_t hi;
    std::function<void(uint32_t)> handler;
  };
  std::vector<Range> m_ranges;
};

}  // namespace platform::fw
