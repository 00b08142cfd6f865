// Notifications on screen: the text as lines, the link and Close buttons sending their commands
// to the main window, and a posted notification closing by itself after 20 s.
#include "shell/frame/CNotificationWnd.h"

#include <gtest/gtest.h>

#include "platform/ShellServices.h"
#include "shell/context/OrtaviaContext.h"
#include "tests/support/program/FwTestKit.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/ShellDocument.h"

namespace shell {
namespace {

// The cases show the rules: "<br>" splits lines, a trailing "<br>" leaves an empty last line, an
// anchor is replaced by its text, and the &lt; &gt; &quot; &#39; &amp; references are decoded
// once.
TEST(NotificationLines, BreaksLinksAndReferences) {
  struct Case {
    std::u16string_view text;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"plain", {u"plain"}},
      {u"a<br>b &lt;c&gt; &quot;d&quot; &#39;e&#39;", {u"a", u"b <c> \"d\" 'e'"}},
      {u"go:<br><a href=\"cmd:32910\">http://x/?a=1&amp;b=2</a><br>", {u"go:", u"http://x/?a=1&b=2", u""}},
      // A reference written out by the text itself stays as it was written.
      {u"&amp;lt;", {u"&lt;"}},
  };
  for (const Case& c : cases) {
    // The label is copied char16 by char16 into bytes; every case text is ASCII, so the trace
    // stays readable.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    EXPECT_EQ(NotificationLines(c.text), c.lines);
  }
}

// The main window: takes the notifications' commands.
class MainWindow : public testsupport::RecordingWindow {
 public:
  // Each command id is recorded in arrival order, and returning true reports the command as
  // handled.
  bool OnCommand(uint32_t id) override {
    commands.push_back(id);
    return true;
  }
  std::vector<uint32_t> commands;
};

// The fixture combines the framework fixture (app, clock) with a shell document whose doc posts
// the notifications.
struct NotificationWndTest : testsupport::FwFixture, testsupport::ShellDocument<> {
  NotificationWndTest() {
    // The main window is created and registered so the notification windows have a target for
    // their commands.
    main.Create(nullptr, platform::gdi::Rect{0, 0, 240, 320});
    app.SetMainWindow(&main);
  }
  ~NotificationWndTest() override {
    // The main window is unregistered before the member is destroyed, and the shell services are
    // reset for the next test.
    app.SetMainWindow(nullptr);
    platform::ResetShellServices();
  }
  // at() throws on a bad index, so a missing window fails the test instead of reading out of
  // range.
  CNotificationWnd& Window(size_t i) { return *doc.NotificationWindows().at(i); }

  MainWindow main;
};

TEST_F(NotificationWndTest, TheLinkButtonSendsItsCommandToTheMainWindow) {
  // The text after the line break carries a link; the link button's title is the anchor's text,
  // not its href.
  doc.PostNotification(u"New version\r\n<a href=\"cmd:32910\">http://x/</a>");
  ASSERT_EQ(doc.NotificationWindows().size(), 1u);
  CNotificationWnd& window = Window(0);
  ASSERT_TRUE(window.IsCreated());
  EXPECT_EQ(window.Title(), u"Notification");
  ASSERT_TRUE(window.LinkButton().IsCreated());
  EXPECT_EQ(window.LinkButton().Title(), u"http://x/");
  EXPECT_TRUE(window.CloseButton().IsCreated());
  // Pending messages are pumped first so the window has been laid out before its height is
  // checked.
  app.PumpPending();
  EXPECT_GT(window.WindowRect().Height(), 0);

  // Two pumps follow: one delivers the posted command, and the second handles whatever the window
  // posted in turn while handling it.
  window.PostMessage(platform::fw::kWmCommand, kCmdOpenLink);
  app.PumpPending();
  app.PumpPending();
  EXPECT_FALSE(window.IsCreated());
  EXPECT_EQ(main.commands, std::vector<uint32_t>{kCmdOpenLink});
}

// The posted notification closes after kPostedNotificationMs, but the start-up one stays open
// until Close is pressed.
TEST_F(NotificationWndTest, CloseSendsItsCommandAndPostedOnesCloseByThemselves) {
  doc.PostNotification(u"posted");
  doc.PostStartupNotification(u"at start-up");
  ASSERT_EQ(doc.NotificationWindows().size(), 2u);
  EXPECT_FALSE(Window(0).LinkButton().IsCreated());
  // One millisecond short of the timeout the window is still open; two more put the clock past it.
  clock.Advance(kPostedNotificationMs - 1);
  app.PumpPending();
  EXPECT_TRUE(Window(0).IsCreated());
  clock.Advance(2);
  app.PumpPending();
  EXPECT_FALSE(Window(0).IsCreated());
  EXPECT_TRUE(Window(1).IsCreated());
  // Closing by timeout sends no command to the main window.
  EXPECT_TRUE(main.commands.empty());

  Window(1).PostMessage(platform::fw::kWmCommand, kCmdNotificationClose);
  app.PumpPending();
  app.PumpPending();
  EXPECT_FALSE(Window(1).IsCreated());
  EXPECT_EQ(main.commands, std::vector<uint32_t>{kCmdNotificationClose});
  // Closed windows go with the next notification.
  doc.PostNotification(u"next");
  // Posting "next" leaves a count of one, so both closed windows were dropped when the new window
  // was added.
  EXPECT_EQ(doc.NotificationWindows().size(), 1u);
}

}  // namespace
}  // namespace shell
