// A headless drawing context that records the named events it is given (prompt words and the
// like), each with its "more follow" flag.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/contexts/HeadlessDrawContext.h"

namespace testsupport {

class RecordingDrawContext : public HeadlessDrawContext {
 public:
  using HeadlessDrawContext::HeadlessDrawContext;

  void OnNamedEvent(const char16_t* name, int flag) override {
    events.emplace_back(name != nullptr ? name : u"", flag);
  }

  // The names alone, in order.
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> words;
    for (const auto& event : events) words.push_back(event.first);
    return words;
  }

  std::vector<std::pair<std::u16string, int>> events;
};

}  // namespace testsupport
