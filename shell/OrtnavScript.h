// The program's input script: the input lines of platform/fw/InputScript.h plus the lines
// that wait for the program and answer its boxes:
//
//   await gps-fix|following|idle MS   wait (at most MS ms) for a GPS fix, for the map to follow
//                                     the position (the view put on the car, drawn in a frame),
//                                     or for no event to be waiting
//   await route MS                    wait for a finish and a route to it, drawn in a frame
//   await remaining METRES MS         wait for the car on the route with at most METRES to go,
//                                     drawn in a frame
//   await arrival MS                  wait for the arrival at the finish told to the driver,
//                                     drawn in a frame
//   await off-route MS                wait for the guidance to find the car off the route it
//                                     held (the panel's off-route state), drawn in a frame
//   await on-route MS                 wait for the car on a route followed, not off it, drawn
//                                     in a frame
//   await moved METRES MS             wait for the GPS position to lie METRES or more from where
//                                     it was when the line began, drawn in a frame
//   await answered MS                 wait until every menu and record answer given before was
//                                     taken by its menu
//   await file PATH MS                wait for a file at PATH (no blanks in it): what another
//                                     program does to the running one, at a moment it chooses
//   await resumed MS                  wait until the main frame has handled a resume from suspend
//   await downloads N MS              wait until N update and jam downloads of this run came
//                                     whole
//   await settled MS                  wait until the skinned screen on top has done what the
//                                     input before asked of it (its list filtered to the text
//                                     typed)
//   answer menu NAME [COMMAND]        the next menu named NAME is answered (closed), choosing
//                                     COMMAND when one is given
//   answer record NAME VALUE          the next menu with settings records sets record NAME from
//                                     VALUE ("1" on, "0" off, a choice's text) and applies it
//   answer message N                  the next message box is answered with button N
//   close                             close the program as the window's close does
//
// With a frames folder, `frame NAME` keeps the screen as NAME.bmp and, beside it, NAME.txt: the
// line "gps LAT LON COURSE" (degrees; course -1 when unknown) of where the receiver had the car,
// or nothing without a fix, and while a route is followed "remaining M" and "next M", its metres
// still to go and to the next manoeuvre; with a fix, "car LAT LON", where the car is drawn.
//
// A bad line stops the whole script before it runs, naming the line's number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/InputScript.h"

namespace shell {

enum class ScriptLineKind : uint8_t {
  Input,
  AwaitGpsFix,
  AwaitFollowing,
  AwaitIdle,
  AnswerMenu,
  AnswerMessage,
  Close,
  AnswerRecord,
  AwaitRoute,
  AwaitRemaining,
  AwaitArrival,
  AwaitMoved,
  AwaitAnswered,
  AwaitFinish,
  AwaitFile,
  AwaitResumed,
  AwaitDownloads,
  AwaitSettled,
  AwaitOffRoute,
  AwaitOnRoute
};

struct ScriptLine {
  ScriptLineKind kind = ScriptLineKind::Input;
  platform::fw::InputStep input;  // Input
  uint32_t ms = 0;                // await
  uint32_t metres = 0;            // await remaining, await moved
  uint32_t count = 0;             // await downloads
  std::string name;               // answer menu, answer record; await file's path
  std::string value;              // answer menu's command, answer record's value
  int32_t button = 0;             // answer message
  int line = 0;
};

// False with error "line N: reason" on the first bad line (lines then empty).
bool ParseOrtnavScript(std::string_view text, std::vector<ScriptLine>& lines, std::string& error);

}  // namespace shell
