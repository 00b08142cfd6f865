// The in-app form of a notification: a window across the top of the screen with the title,
// the text (its "<br>" breaks as lines, its markup as plain text), a button for the link when
// there is one and a Close button. A button sends its command (the link's 32910, Close's 225)
// to the window that takes the notification's commands, then the window closes; a posted
// notification also closes by itself after its time.
#pragma once

#include <string>
#include <vector>

#include "platform/fw/controls/Controls.h"
#include "platform/fw/Window.h"
#include "shell/doc/OrtaviaDoc.h"

namespace shell {

// The text as the window shows it: one line per "<br>", the program's link shown by its text,
// character references turned back into characters.
std::vector<std::u16string> NotificationLines(std::u16string_view text);

class CNotificationWnd : public platform::fw::Window {
 public:
  // sinkHandle: the window that takes the button's command (0: none).
  CNotificationWnd(Notification note, uint32_t sinkHandle);
  ~CNotificationWnd() override;

  // Creates the window on top of the screen; false without an application.
  bool Open();
  const Notification& Note() const { return m_note; }
  platform::fw::ButtonControl& CloseButton() { return m_close; }
  platform::fw::ButtonControl& LinkButton() { return m_link; }

  bool OnCommand(uint32_t id) override;
  void OnTimer(uint32_t id) override;
  void OnPaint(platform::gdi::Dc& dc) override;

 private:
  Notification m_note;
  uint32_t m_sinkHandle;
  int32_t m_scaleBase = 240;  // the screen's side the sizes scale with
  platform::fw::ButtonControl m_close{kCmdNotificationClose};
  platform::fw::ButtonControl m_link{kCmdOpenLink};
};

}  // namespace shell
