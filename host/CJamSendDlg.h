// The program's own message box: a full-screen modal dialog with one line of text, a 20-step
// progress bar counting down a step a second, and up to three owner-drawn buttons. Nobody
// answering closes it as Cancel on the 21st second. Results: 1 OK, 2 Cancel, 6 Yes, 7 No.
//
// Its notice form (SetNotice) tells what was done rather than asking: a box across the middle
// of the screen, sized to its text and an OK button, with no bar, that closes itself as OK
// after a few seconds.
#pragma once

#include <memory>
#include <string>

#include "platform/fw/controls/Controls.h"
#include "platform/fw/Dialog.h"
#include "host/CMyButton.h"

namespace shellbase {

inline constexpr int kJamSendTemplate = 103;         // English
inline constexpr int kJamSendTemplateRussian = 104;  // the same in Russian
inline constexpr uint32_t kIdcJamText = 1087;
inline constexpr uint32_t kIdcJamProgress = 1085;
inline constexpr uint32_t kIdcJamYes = 1086;
inline constexpr uint32_t kIdcJamNo = 1128;
inline constexpr uint32_t kIdcJamCancel = 1084;
inline constexpr uint32_t kJamSendTimerId = 777;
inline constexpr uint32_t kJamSendTickMs = 1000;
inline constexpr int kJamSendSteps = 20;
// A notice closes itself as OK after this many ticks.
inline constexpr int kNoticeTicks = 3;

// Button mode from message-box flags: 0 OK, 1 OK/Cancel, 3 Yes/No/Cancel, 4 Yes/No.
int JamSendMode(uint32_t flags);

class CJamSendDlg : public platform::fw::Dialog {
 public:
  CJamSendDlg(int templateId, platform::fw::Window* parent, uint32_t palette, uint32_t flags,
              std::u16string_view text);
  ~CJamSendDlg() override;

  // Before the run: the notice form, closing itself after `ticks` seconds.
  void SetNotice(int ticks = kNoticeTicks) { m_noticeTicks = ticks < 1 ? 1 : ticks; }
  bool IsNotice() const { return m_noticeTicks > 0; }
  int Mode() const { return m_mode; }
  uint32_t Palette() const { return m_palette; }
  platform::fw::ProgressControl& Progress() { return m_progress; }
  CMyButton& Button(uint32_t id);

  bool OnInitDialog() override;
  bool OnCommand(uint32_t id) override;
  void OnTimer(uint32_t id) override;
  void OnSize(int32_t widthPx, int32_t heightPx) override;
  void OnPaint(platform::gdi::Dc& dc) override;
  platform::gdi::ColorRef OnCtlColorStatic(platform::fw::DialogItem& control) override;
  void OnCancel() override;

 private:
  void Finish(int result);
  void InitNotice(int32_t screenWidthPx, int32_t screenHeightPx);
  void LayoutNotice(int32_t widthPx);

  uint32_t m_palette;
  int m_mode;
  std::u16string m_text;
  uint16_t m_ticks = 0;
  int m_noticeTicks = 0;  // 0: the full-screen box
  int32_t m_buttonLeft = 0;  // the first button's left as made (scaled)
  platform::fw::ProgressControl m_progress{kIdcJamProgress};
  CMyButton m_yes{kIdcJamYes};
  CMyButton m_no{kIdcJamNo};
  CMyButton m_cancel{kIdcJamCancel};
};

}  // namespace shellbase
