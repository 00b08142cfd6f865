// What a reader of outside input refused, as a value beside the sentence it logs: the sentence
// is for people and may be reworded, the value is what callers and tests check.
//
// Each reader (chart, archive, catalog, road graph file, jam file, NMEA, skin pack) declares an
// enum class of its refusal kinds, kNone first. Where it logs a refusal it also calls
// jRefuse(kind, values...) with the numbers the sentence names, in the sentence's order (or
// jRefuseNumbers with the line's own arguments). The
// calling thread keeps the last refusal of each enum (readers run on their caller's thread, as
// the log subject does), so after a call that failed the caller reads
// jLastRefusal<jChartRefusal>(), and jClearRefusal<jChartRefusal>() before a call starts afresh.
// Recording never allocates and never fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

template <typename Kind>
struct jRefusal {
  static constexpr size_t kMaxValues = 4;

  Kind kind{};
  std::array<int64_t, kMaxValues> values{};
  uint8_t count = 0;  // values in use
  // A static text naming the part refused where one kind covers several (a chart's "feature"
  // or "word of block"), or null.
  const char* part = nullptr;

  // The values in use, for a test's comparison.
  std::vector<int64_t> Values() const { return {values.begin(), values.begin() + count}; }
};

template <typename Kind>
jRefusal<Kind>& jRefusalSlot() noexcept {
  thread_local jRefusal<Kind> slot;
  return slot;
}

// Records a refusal; values past kMaxValues are dropped.
template <typename Kind, typename... Values>
void jRefuse(Kind kind, Values... values) noexcept {
  static_assert(sizeof...(Values) <= jRefusal<Kind>::kMaxValues);
  jRefusal<Kind>& slot = jRefusalSlot<Kind>();
  slot = jRefusal<Kind>{};
  slot.kind = kind;
  ((slot.values[slot.count++] = static_cast<int64_t>(values)), ...);
}

// As jRefuse, naming the part refused; part must be static text (a literal or a table's).
template <typename Kind, typename... Values>
void jRefusePart(Kind kind, const char* part, Values... values) noexcept {
  jRefuse(kind, values...);
  jRefusalSlot<Kind>().part = part;
}

// As jRefusePart, with the integral ones among args as the values (a log line's arguments, its
// texts among them), the first kMaxValues of them; part may be null.
template <typename Kind, typename... Args>
void jRefuseNumbers(Kind kind, const char* part, const Args&... args) noexcept {
  jRefusePart(kind, part);
  jRefusal<Kind>& slot = jRefusalSlot<Kind>();
  [[maybe_unused]] const auto keep = [&slot](const auto& value) {
    if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
      if (slot.count < slot.values.size()) slot.values[slot.count++] = static_cast<int64_t>(value);
    }
  };
  (keep(args), ...);
}

template <typename Kind>
const jRefusal<Kind>& jLastRefusal() noexcept {
  return jRefusalSlot<Kind>();
}

template <typename Kind>
void jClearRefusal() noexcept {
  jRefusalSlot<Kind>() = jRefusal<Kind>{};
}
