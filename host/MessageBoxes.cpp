/*
 * Runs the program's message boxes. An installed answerer is asked first. Otherwise, with a
 * running application, the message dialog is shown in the interface language's template. Without
 * an application, or when the dialog returns a negative result, the default button's result is
 * used instead. Notices use the same dialog but skip the answerer and the fallback.
 */
#include "host/MessageBoxes.h"

#include "platform/fw/Application.h"
#include "platform/fw/Dialog.h"
#include "host/CJamSendDlg.h"
#include "host/DeviceDependent.h"

namespace shellbase {
namespace {
MessageBoxAnswerer g_answerer;
}  // namespace

// The set is the low four bits, and button 3 wins when both default bits are set. kMbYesNoCancel |
// kMbDefaultButton2 (0x103) gives index 1, so kIdNo. An index past the set's buttons gives its
// last one (Yes/No with button 3 gives No), and every other set gives OK.
int DefaultButtonResult(uint32_t flags) {
  const uint32_t set = flags & 0xF;
  const int index = (flags & kMbDefaultButton3) != 0 ? 2 : (flags & kMbDefaultButton2) != 0 ? 1 : 0;
  switch (set) {
    case kMbOkCancel:
      return index == 0 ? platform::fw::kIdOk : platform::fw::kIdCancel;
    case kMbYesNoCancel:
      return index == 0 ? kIdYes : index == 1 ? kIdNo : platform::fw::kIdCancel;
    case kMbYesNo:
      return index == 0 ? kIdYes : kIdNo;
    default:
      return platform::fw::kIdOk;
  }
}

void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) { g_answerer = std::move(answerer); }

int RunMessageBox(std::u16string_view text, uint32_t flags, platform::fw::Window* parent,
                  uint32_t palette) {
  if (g_answerer) {
    // An answerer that returns nullopt falls through to showing the box.
    if (std::optional<int> answer = g_answerer(text, flags)) return *answer;
  }
  if (platform::fw::Application::Current() == nullptr) return DefaultButtonResult(flags);
  // Code page 1251 selects the Russian template; every other code page uses the default one.
  const int templateId = GetUiCodePage() == 1251 ? kJamSendTemplateRussian : kJamSendTemplate;
  CJamSendDlg box(templateId, parent, palette, flags, text);
  const int result = box.DoModal();
  // A negative DoModal result counts as the box not being shown and is replaced by the default
  // button's result.
  return result < 0 ? DefaultButtonResult(flags) : result;
}

void RunNotice(std::u16string_view text, platform::fw::Window* parent, uint32_t palette) {
  if (platform::fw::Application::Current() == nullptr) return;
  const int templateId = GetUiCodePage() == 1251 ? kJamSendTemplateRussian : kJamSendTemplate;
  CJamSendDlg box(templateId, parent, palette, kMbOk, text);
  box.SetNotice();
  box.DoModal();
}

}  // namespace shellbase
