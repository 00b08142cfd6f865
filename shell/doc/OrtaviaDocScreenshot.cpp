// Screenshots: the whole view painted again into the back buffer and written as a .bmp into the
// first storage card's "Ortavia/ScreenShots", else the user's documents folder's. A name taken
// already gets "_2", "_3" ... so no screenshot overwrites another.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "platform/files/File.h"
#include "platform/files/Path.h"
#include "platform/ShellServices.h"
#include "platform/Text.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/doc/ScreenshotNames.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/DeviceDependent.h"
#include "host/MessageBoxes.h"

namespace shell {

namespace {
constexpr char16_t kScreenshotFolder[] = u"Ortavia/ScreenShots";
// The suffixes tried before giving up on a free name.
constexpr int kMaxScreenshotSuffix = 1000;

std::u16string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? platform::FromNativePath(value) : std::u16string();
}
}  // namespace

std::u16string ScreenshotFolder() {
  const std::vector<std::u16string> cards = platform::StorageCards();
  if (!cards.empty()) return platform::PathJoin(cards.front(), kScreenshotFolder);
  std::u16string documents = Environment("XDG_DOCUMENTS_DIR");
  if (documents.empty()) {
    const std::u16string home = Environment("HOME");
    documents = platform::PathJoin(home.empty() ? u"." : home, u"Documents");
  }
  return platform::PathJoin(documents, kScreenshotFolder);
}

std::u16string ScreenshotPath(std::u16string_view folder, const platform::LocalDateTime& time) {
  char stem[64];
  std::snprintf(stem, sizeof stem, "%04d_%02d_%02d_(%02d_%02d_%02d)", time.year, time.month,
                time.day, time.hour, time.minute, time.second);
  const std::u16string base = platform::PathJoin(folder, platform::Utf8ToUtf16(stem));
  std::u16string path = base + u".bmp";
  for (int n = 2; platform::FileExists(path) && n <= kMaxScreenshotSuffix; ++n) {
    path = base + u"_" + platform::Utf8ToUtf16(std::to_string(n)) + u".bmp";
  }
  return path;
}

void OrtaviaDoc::MakeScreenshotAndTell() {
  const std::u16string path = MakeScreenshot();
  if (path.empty()) return;  // the failure was told
  ShowNotice(
      toolkit::FormatInterfaceText(u"@notice_screenshot_saved", platform::FileNamePart(path)));
}

std::u16string OrtaviaDoc::MakeScreenshot() {
  if (m_context == nullptr) return {};
  OrtaviaContext& c = *m_context;
  c.ShowStatusText(nullptr, shellbase::UiText(u"@status_screenshot").c_str());
  const std::u16string folder = ScreenshotFolder();
  // Each level is made on its own; a level that cannot be made shows in the failed write.
  platform::CreateFolders(folder);
  const std::u16string path = ScreenshotPath(folder, platform::LocalNow());
  // The whole view painted again, buttons and overlays too: the picture is what the screen
  // shows.
  c.SetRedraw();
  c.Paint(nullptr, c.GetViewRect());
  const bool saved = c.SaveScreen(path.c_str()) != 0;
  c.Invalidate(1);
  if (!saved) {
    ShowMessage(toolkit::FormatInterfaceText(u"@screenshot_failed", path),
                shellbase::kMbOk | shellbase::kMbIconError);
    return {};
  }
  return path;
}

}  // namespace shell
