// The document's message box (the timed CJamSendDlg) and its notifications. A notification's
// text comes partly from outside (server notices, version texts), so everything but the one
// link the program itself writes is escaped before it becomes a page.
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>

#include "engine/core/text/jErrorLog.h"
#include "platform/Text.h"
#include "platform/fw/Application.h"
#include "platform/fw/Window.h"
#include "shell/frame/CNotificationWnd.h"
#include "shell/doc/DocStrings.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "host/MessageBoxes.h"
#include "host/CJamSendDlg.h"
#include "host/DeviceDependent.h"

namespace shell {

namespace ortavia_doc_messages {

// Ends the program's own link in Notify: the address runs from the end of kOpenLinkOpening up to
// this text.
constexpr std::u16string_view kLinkClosing = u"</a>";
// Appended after a brace and eight hex digits of the counter to make each notification's identity.
constexpr std::u16string_view kNotificationIdentityTail = u"-3C1E-4C25-A7AD-91F6291BA6B8}";
// The notifications kept for inspection when no sink takes them.
constexpr size_t kKeptNotifications = 64;

// Counts notifications for the identity's first field.
std::atomic<uint32_t> g_notificationCounter{0};

// Replaces the five markup characters with entities, so "a<b" becomes "a&lt;b". The reserve covers
// only the unescaped length.
std::u16string Escape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'&': out += u"&amp;"; break;
      case u'"': out += u"&quot;"; break;
      case u'\'': out += u"&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. Each "\r\n" becomes one "<br>".
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Null when no application runs or it has no main window.
platform::fw::Window* MainWindow() {
  platform::fw::Application* app = platform::fw::Application::Current();
  return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace ortavia_doc_messages

// The counter is printed as eight upper-case hex digits after a brace; 255 gives "{000000FF"
// followed by the tail.
std::u16string NotificationIdentity(uint32_t counter) {
  char first[16];
  std::snprintf(first, sizeof first, "{%08X", counter);
  return platform::Utf8ToUtf16(first) +
         std::u16string(ortavia_doc_messages::kNotificationIdentityTail);
}

// Used in order: the messageAnswer hook, then the console with the default button when no
// application runs, then the real box. Full screen is left for the box and put back afterwards.
int OrtaviaDoc::ShowMessage(std::u16string_view text, uint32_t flags) {
  if (messageAnswer) return messageAnswer(text, flags);
  if (platform::fw::Application::Current() == nullptr) {
    // No screen to ask on: the text for whoever runs the program, and the box's default button.
    std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
    return shellbase::DefaultButtonResult(flags);
  }
  platform::fw::Window* main = ortavia_doc_messages::MainWindow();
  // Without the frame only the shell's bars are switched.
  const bool hasFrame = MainFrame() != nullptr;
  // With a frame, the frame decides and reports whether full screen was left. Without one, the
  // document's own flag says so.
  const bool wasFullScreen = hasFrame ? LeaveFullScreenForDialog() : fullScreen;
  if (!hasFrame && wasFullScreen) SetFrameFullScreen(false);
  const int result = shellbase::RunMessageBox(text, flags, main, IsNightPalette() ? 1 : 0);
  if (hasFrame) {
    RestoreFullScreen(wasFullScreen);
  } else if (wasFullScreen) {
    SetFrameFullScreen(true);
  }
  InvalidateMap(true);
  return result;
}

// Only the 64 most recent notices are kept, the oldest dropped first. A set sink takes the notice
// in place of the screen.
void OrtaviaDoc::ShowNotice(std::u16string_view text) {
  if (m_notices.size() >= ortavia_doc_messages::kKeptNotifications) {
    m_notices.erase(m_notices.begin());
  }
  m_notices.emplace_back(text);
  if (noticeSink) {
    noticeSink(text);
    return;
  }
  if (platform::fw::Application::Current() == nullptr) {
    std::fprintf(stderr, "%s\n", platform::Utf16ToUtf8(text).c_str());
    return;
  }
  shellbase::RunNotice(text, ortavia_doc_messages::MainWindow(), IsNightPalette() ? 1 : 0);
  InvalidateMap(true);
}

// Returns -1 without showing anything when the id has no string.
int OrtaviaDoc::ShowResourceMessage(uint32_t id, uint32_t flags) {
  const std::optional<std::u16string> text = FindDocString(id);
  if (!text) return -1;
  return ShowMessage(*text, flags);
}

void OrtaviaDoc::PostNotification(std::u16string_view text) { Notify(text, false); }

void OrtaviaDoc::PostStartupNotification(std::u16string_view text) { Notify(text, true); }

// Everything outside the program's one link is escaped. The link keeps its markup, with its
// address escaped, and line breaks become "<br>" before the text is wrapped into a page with a
// close button.
void OrtaviaDoc::Notify(std::u16string_view text, bool startup) {
  Notification note;
  // The program's own link keeps its markup; its address is what command 32910 opens.
  const size_t open = text.find(kOpenLinkOpening);
  const size_t close = open == std::u16string_view::npos
                           ? open
                           : text.find(ortavia_doc_messages::kLinkClosing, open);
  std::u16string body;
  if (open != std::u16string_view::npos && close != std::u16string_view::npos) {
    const size_t addressAt = open + std::char_traits<char16_t>::length(kOpenLinkOpening);
    // Each notification with the link replaces the address that OpenLinkAddress opens.
    m_linkAddress.assign(text.substr(addressAt, close - addressAt));
    note.linkAddress = m_linkAddress;
    body = ortavia_doc_messages::Escape(text.substr(0, open)) + kOpenLinkOpening +
           ortavia_doc_messages::Escape(m_linkAddress) +
           std::u16string(ortavia_doc_messages::kLinkClosing) +
           ortavia_doc_messages::Escape(
               text.substr(close + ortavia_doc_messages::kLinkClosing.size()));
  } else {
    body = ortavia_doc_messages::Escape(text);
  }
  // The line-break replacement runs after escaping, so the inserted "<br>" stays markup.
  note.text = ortavia_doc_messages::ReplaceAll(std::move(body), u"\r\n", u"<br>");

  char page[512];
  // The page is formatted into 512 bytes, and snprintf cuts a longer close-button label short.
  std::snprintf(page, sizeof page,
                "<html><body><p><form method=\"POST\" action=><p align=right><input type=button "
                "name='cmd:%u' value='%s'></p><p>",
                kCmdNotificationClose,
                platform::Utf16ToUtf8(shellbase::UiText(u"@close_button")).c_str());
  note.page = platform::Utf8ToUtf16(page) + note.text + u"</p></body></html>";
  note.title = shellbase::UiText(u"@notification_title");
  // The counter is pre-incremented, so the first identity uses 1.
  note.identity = NotificationIdentity(++ortavia_doc_messages::g_notificationCounter);
  note.forcedOnScreen = startup;
  // A startup notification is forced on screen with a duration of 0; posted ones last
  // kPostedNotificationMs.
  note.durationMs = startup ? 0 : kPostedNotificationMs;

  // As with notices, only the 64 most recent are kept.
  if (m_notifications.size() >= ortavia_doc_messages::kKeptNotifications)
    m_notifications.erase(m_notifications.begin());
  m_notifications.push_back(note);
  if (notificationSink) {
    notificationSink(note);
    return;
  }
  // On screen, its commands going to the main window (which hands them to the view).
  std::erase_if(m_notificationWindows, [](const auto& window) { return !window->IsCreated(); });
  if (platform::fw::Application::Current() == nullptr) return;
  platform::fw::Window* main = ortavia_doc_messages::MainWindow();
  auto window = std::make_unique<CNotificationWnd>(std::move(note), main != nullptr ? main->Handle() : 0);
  // The window is kept only when Open succeeds.
  if (window->Open()) m_notificationWindows.push_back(std::move(window));
}

}  // namespace shell
