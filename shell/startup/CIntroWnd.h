// The intro window: the decoded start-up picture over the whole screen while the program
// starts, with the status line painted over it (host/StartupStatus.h). One exists at a
// time, from the picture's decoding to the end of the start-up; IntroWindow() finds it.
#pragma once

#include <memory>
#include <string>

#include "platform/fw/Window.h"
#include "platform/gdi/Dib8.h"

namespace shell {

class CIntroWnd final : public platform::fw::Window {
 public:
  CIntroWnd() = default;
  ~CIntroWnd() override;

  // Decodes the GIF at path; false (nothing kept) when it is missing or broken.
  bool LoadPicture(std::u16string_view path);
  // Creates the visible pop-up at (0, 0) over the whole screen, switches the shell to full
  // screen for it, and paints it at once. False without a picture or an application.
  bool Show();
  // Gives the shell its task bar back and destroys the window.
  void Close();

  int32_t PictureWidth() const { return m_picture ? m_picture->Width() : 0; }
  int32_t PictureHeight() const { return m_picture ? m_picture->Height() : 0; }
  int32_t ScreenWidthPx() const { return m_screenWidth; }
  int32_t ScreenHeightPx() const { return m_screenHeight; }

  void OnPaint(platform::gdi::Dc& dc) override;

 private:
  std::unique_ptr<platform::gdi::Dib8> m_picture;
  int32_t m_screenWidth = 0;
  int32_t m_screenHeight = 0;
};

// The intro window while it exists, else null.
CIntroWnd* IntroWindow();

}  // namespace shell
