/*
 * Sums the removals from the program folder and the screenshot folder, both with an empty name,
 * and then from the settings file's folder with that file's name.
 */
#include "shell/startup/StaleTempCleanup.h"

#include "platform/files/Path.h"
#include "platform/files/StaleTempFiles.h"
#include "shell/doc/ScreenshotNames.h"

namespace shell {

size_t RemoveStaleTempFiles(std::u16string_view settingsPath) {
  size_t removed = platform::RemoveStaleTempFiles(platform::ProgramFolder(), u"");
  removed += platform::RemoveStaleTempFiles(ScreenshotFolder(), u"");
  if (!settingsPath.empty()) {
    std::u16string_view folder = platform::FolderPart(settingsPath);
    // A bare file name has no folder part, so its copies are looked for in the working directory.
    if (folder.empty()) folder = u"./";
    removed += platform::RemoveStaleTempFiles(folder, platform::FileNamePart(settingsPath));
  }
  return removed;
}

}  // namespace shell
