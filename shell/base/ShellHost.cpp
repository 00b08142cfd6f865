/*
 * Keeps one global host pointer; until SetShellHost installs one, Host returns a neutral default
 * and HasDocument reports false.
 */
#include "shell/base/ShellHost.h"

namespace shellbase {

namespace {
ShellHost g_neutral;
ShellHost* g_host = nullptr;
}  // namespace

ShellHost& Host() { return g_host ? *g_host : g_neutral; }
bool HasDocument() { return g_host != nullptr; }
void SetShellHost(ShellHost* host) { g_host = host; }

}  // namespace shellbase
