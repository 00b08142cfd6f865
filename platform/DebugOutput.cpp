/*
 * Sends debug lines to an installed sink or to standard error. One mutex guards both the sink and
 * the writes, so lines from different threads do not interleave.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::function<void(std::string_view)> g_sink;

}  // namespace

void DebugOutput(std::string_view text) {
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    // The sink is called with the mutex held, so it must not call DebugOutput or
    // SetDebugOutputSink itself.
    g_sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  // On standard error every line ends in exactly one newline: one is added when the text lacks it,
  // and an empty text prints an empty line.
  if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
}

void DebugOutput(std::u16string_view text) { DebugOutput(std::string_view(Utf16ToUtf8(text))); }

void SetDebugOutputSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

}  // namespace platform
