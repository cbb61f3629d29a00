/*
 * Tests global shortcuts against a private X server, with xdotool as the keyboard. The grabber
 * reports presses through the Qt event loop, so after sending keys a test must pump that loop
 * before it looks at the recorded events.
 */
#include "os/x11/shortcut_grabber.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include "plugins/xvfb.h"

using murvela::os::x11::ShortcutGrabber;

namespace {

// Runs xdotool against the display while the event loop keeps reading the grabber's connection.
void xdotool(const std::string& display, const QStringList& args) {
  QProcess process;
  auto env = QProcessEnvironment::systemEnvironment();
  // Set for the child process alone; the test's own environment keeps its display.
  env.insert("DISPLAY", QString::fromStdString(display));
  process.setProcessEnvironment(env);
  process.start("xdotool", args);
  while (!process.waitForFinished(10)) QCoreApplication::processEvents();
  // A failed ASSERT returns from this helper only, and the calling test goes on.
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Runs for the full time even when events come early, so that unwanted extra events are caught
// too.
void pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

}  // namespace

TEST(ShortcutGrabber, FiresOncePerPressAlsoWhenTheKeyIsHeld) {
  // Declared before the grabber, so the server is still there when the grabber's connection
  // closes.
  PrivateXvfb x;
  auto grabber = ShortcutGrabber::open(x.name().c_str());
  ASSERT_TRUE(grabber.ok()) << grabber.error();
  std::vector<std::string> events;
  ASSERT_TRUE((*grabber)
                  ->grab("CommandOrControl+Shift+KeyM",
                         [&](bool pressed) { events.push_back(pressed ? "Pressed" : "Released"); })
                  .ok());
  EXPECT_TRUE((*grabber)->is_grabbed("CommandOrControl+Shift+KeyM"));

  xdotool(x.name(), {"key", "ctrl+shift+m"});
  pump(200);
  EXPECT_EQ(events, (std::vector<std::string>{"Pressed", "Released"}));

  // Held past the auto-repeat delay: still one press.
  events.clear();
  // X reports auto-repeat as further presses and releases, which must not reach the callback.
  xdotool(x.name(), {"keydown", "ctrl+shift+m", "sleep", "0.9", "keyup", "ctrl+shift+m"});
  pump(200);
  EXPECT_EQ(events, (std::vector<std::string>{"Pressed", "Released"}));

  // Other modifiers, and the key alone, are not the combination.
  events.clear();
  // The last one contains the whole combination plus Alt: an extra modifier has to prevent a
  // match.
  xdotool(x.name(), {"key", "ctrl+m", "m", "ctrl+alt+shift+m"});
  pump(200);
  EXPECT_TRUE(events.empty());

  (*grabber)->ungrab("CommandOrControl+Shift+KeyM");
  xdotool(x.name(), {"key", "ctrl+shift+m"});
  pump(200);
  EXPECT_TRUE(events.empty());
}

TEST(ShortcutGrabber, ACombinationAnotherProgramHoldsIsTaken) {
  PrivateXvfb x;
  auto other = ShortcutGrabber::open(x.name().c_str());
  // Two connections count as two clients, and X refuses a second client the same key grab.
  auto ours = ShortcutGrabber::open(x.name().c_str());
  ASSERT_TRUE(other.ok() && ours.ok());
  ASSERT_TRUE((*other)->grab("Alt+F5", [](bool) {}).ok());
  const auto taken = (*ours)->grab("Alt+F5", [](bool) {});
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), "O atalho Alt+F5 já está em uso por outro programa.");
  EXPECT_FALSE((*ours)->is_grabbed("Alt+F5"));
  // An unknown key name is an error as well.
  EXPECT_FALSE((*ours)->grab("Ctrl+Nada", [](bool) {}).ok());
}
