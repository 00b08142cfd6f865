/*
 * Resolves a command id against one target's own handlers. An exact entry from OnCommandId always
 * wins over any range, and ranges are tried in the order they were added. With a null CmdUI the
 * matching handler runs; otherwise the update rule fills the CmdUI.
 */
#include "platform/fw/CommandTarget.h"

namespace platform::fw {

CommandTarget::~CommandTarget() = default;

void CommandTarget::OnCommandId(uint32_t id, Handler handler, UpdateHandler update) {
  m_table[id] = Entry{std::move(handler), std::move(update)};
}

void CommandTarget::OnCommandRange(uint32_t lo, uint32_t hi,
                                   std::function<void(uint32_t)> handler) {
  m_ranges.push_back(Range{lo, hi, std::move(handler)});
}

bool CommandTarget::HandleOwn(uint32_t id, CmdUI* ui) {
  const auto it = m_table.find(id);
  if (it != m_table.end()) {
    if (ui == nullptr) {
      // An exact entry with no handler ends the lookup with false; the ranges are not consulted
      // for that id.
      if (!it->second.handler) return false;
      // A copy: the handler may replace its own entry.
      Handler handler = it->second.handler;
      handler();
      return true;
    }
    if (it->second.update) {
      it->second.update(*ui);
      return true;
    }
    // A command with a handler and no update rule is simply enabled.
    return static_cast<bool>(it->second.handler);
  }
  for (const Range& r : m_ranges) {
    // The first range added whose lo..hi holds the id wins. With 100..109 added before 105..120,
    // id 107 goes to the first range.
    if (id < r.lo || id > r.hi || !r.handler) continue;
    if (ui == nullptr) {
      auto handler = r.handler;
      handler(id);
    }
    // An update query that hits a range touches nothing in the CmdUI, so the item keeps its
    // defaults: enabled and unchecked.
    return true;
  }
  return false;
}

bool CommandTarget::RouteCommand(uint32_t id, CmdUI* ui) { return HandleOwn(id, ui); }

}  // namespace platform::fw
