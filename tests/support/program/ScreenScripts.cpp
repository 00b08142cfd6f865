/*
 * A script's path is the folder fixed at build time by ORTNAV_SCREEN_SCRIPTS_DIR, a '/', and the
 * name. A failed read returns an empty text.
 */
#include "tests/support/program/ScreenScripts.h"

#include "platform/files/File.h"
#include "platform/Text.h"

namespace testsupport {

std::string ScreenScriptsFolder() { return ORTNAV_SCREEN_SCRIPTS_DIR; }

std::string ScreenScriptText(const std::string& name) {
  std::string text;
  if (!platform::ReadWholeFile(platform::Utf8ToUtf16(ScreenScriptsFolder() + "/" + name), text)) return {};
  return text;
}

}  // namespace testsupport
