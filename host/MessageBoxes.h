// The program's modal message boxes: the start-up's error and warning boxes and the document's
// messages all go through RunMessageBox. On a screen it shows the program's own message dialog
// (CJamSendDlg). A run without a person installs an answerer: it answers the box (an input
// script's answer) or lets it take its default button, and the box is never shown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::fw {
class Window;
}

namespace shellbase {

// Message-box flags: the button set in the low four bits, the default button in 0x300.
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbIconError = 0x10;
inline constexpr uint32_t kMbIconWarning = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;
inline constexpr uint32_t kMbDefaultButton2 = 0x100;
inline constexpr uint32_t kMbDefaultButton3 = 0x200;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The result the box's default button gives (1 OK, 2 Cancel, 6 Yes, 7 No).
int DefaultButtonResult(uint32_t flags);

// Answers a box without showing it; nullopt lets it be shown.
using MessageBoxAnswerer = std::function<std::optional<int>(std::u16string_view text, uint32_t flags)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);  // empty: boxes are shown

// The box in the interface language's dialog, over parent (may be null); its result.
int RunMessageBox(std::u16string_view text, uint32_t flags, platform::fw::Window* parent = nullptr,
                  uint32_t palette = 0);
// The notice form of the dialog: tells text and closes itself after a few seconds (or on OK).
// Without a screen, nothing.
void RunNotice(std::u16string_view text, platform::fw::Window* parent = nullptr,
               uint32_t palette = 0);

}  // namespace shellbase
