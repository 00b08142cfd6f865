/*
 * Holds the installed host pointer beside a neutral base-class instance that Host() returns while
 * none is installed; HasDocument only tests that pointer.
 */
#include "host/ShellHost.h"

#include "host/StartupStatus.h"

namespace shellbase {

namespace {
ShellHost g_neutral;
ShellHost* g_host = nullptr;
}  // namespace

void ShellHost::ShowStartupStatus(std::u16string_view text) {
  // Qualified so it reaches the free function rather than calling this member again.
  shellbase::ShowStartupStatus(text);
}

ShellHost& Host() { return g_host ? *g_host : g_neutral; }
bool HasDocument() { return g_host != nullptr; }
void SetShellHost(ShellHost* host) { g_host = host; }

}  // namespace shellbase
