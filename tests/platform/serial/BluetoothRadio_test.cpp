/*
 * Tests the rules that switch a Bluetooth radio on and off through the BluetoothRadio interface.
 * It uses two radios: a scripted radio that logs each call as a word, and the built-in
 * StandInBluetoothRadio. Switching on first asks whether a tray window exists. With a tray it
 * queries the stack status and may send a radio-on message; without one it reads the mode and sets
 * it connectable when off. Switching off tries the tray's off message and falls back to reading
 * and setting the mode. The last test checks which radio the global accessors return as one is
 * installed and removed.
 */
#include "platform/serial/BluetoothRadio.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/serial/RfkillBluetoothRadio.h"

namespace bluetooth_radio_test {

using namespace platform;

namespace {

using Kind = BluetoothRadioRequest::Kind;

// A radio whose answers a case scripts; it writes down each call as a word.
class ScriptedRadio : public BluetoothRadio {
 public:
  // Whether HasTrayWindow reports a tray; without one every tray message answers 0.
  bool tray = false;
  // Answer to the stack-status query. The cases show 5 taken as already on, while 4 or 1 lead to a
  // radio-on message.
  intptr_t stackStatus = 0;
  intptr_t onAnswer = 0;
  intptr_t offAnswer = 0;
  // Codes GetMode and SetMode return. A nonzero one ends up in the failure text, as in "cannot get
  // Bluetooth: 5".
  int getError = 0;
  int setError = 0;
  // The radio's current mode, changed only by a successful SetMode.
  BluetoothRadioMode mode = BluetoothRadioMode::kOff;
  // Space-separated log of calls, compared whole against each case's expected sequence.
  std::string calls;

  // Writes the mode out even when it also returns an error, so callers must check the error first.
  int GetMode(BluetoothRadioMode* out) override {
    calls += "get ";
    *out = mode;
    return getError;
  }
  int SetMode(BluetoothRadioMode m) override {
    calls += m == BluetoothRadioMode::kOff ? "set-off " : "set-on ";
    // A failed set leaves the mode as it was.
    if (setError == 0) mode = m;
    return setError;
  }
  bool HasTrayWindow() override {
    calls += "tray? ";
    return tray;
  }
  intptr_t SendTrayMessage(BluetoothTrayMessage message) override {
    // Logs the message by its name string, so the expected call lists spell out each message.
    calls += std::string(BluetoothTrayMessageName(message)) + " ";
    if (!tray) return 0;
    switch (message) {
      case BluetoothTrayMessage::kGetStackStatus: return stackStatus;
      case BluetoothTrayMessage::kRadioOn: return onAnswer;
      case BluetoothTrayMessage::kRadioOff: return offAnswer;
    }
    // Reached only for a value outside the three listed messages.
    return 0;
  }
};

}  // namespace

TEST(BluetoothRadio, TheStandInReportsTheRadioOnWithNoTrayAndRecordsRequests) {
  StandInBluetoothRadio radio;
  BluetoothRadioMode mode = BluetoothRadioMode::kOff;
  // The StandIn radio reports connectable with no tray and answers tray messages with 0.
  EXPECT_EQ(radio.GetMode(&mode), 0);
  EXPECT_EQ(mode, BluetoothRadioMode::kConnectable);
  EXPECT_FALSE(radio.HasTrayWindow());
  EXPECT_EQ(radio.SendTrayMessage(BluetoothTrayMessage::kRadioOn), 0);

  // The GPS reader finds it on and leaves it alone.
  radio.Reset();
  // Reset clears the request record, so the two requests checked below are just this switch's tray
  // check and mode read.
  BluetoothSwitchResult on = SwitchBluetoothRadioOn(radio);
  EXPECT_TRUE(on.on);
  EXPECT_FALSE(on.switchedOn);
  auto requests = radio.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, Kind::kFindTrayWindow);
  EXPECT_EQ(requests[1].kind, Kind::kGetMode);

  // Switched off by someone else: switched on, then off again, and both are on record.
  ASSERT_EQ(radio.SetMode(BluetoothRadioMode::kOff), 0);
  radio.Reset();
  // Setting off again after Reset makes this the first recorded request and ensures the mode is
  // off whatever Reset restores.
  ASSERT_EQ(radio.SetMode(BluetoothRadioMode::kOff), 0);
  on = SwitchBluetoothRadioOn(radio);
  EXPECT_TRUE(on.on);
  EXPECT_TRUE(on.switchedOn);
  EXPECT_TRUE(on.failure.empty());
  EXPECT_TRUE(SwitchBluetoothRadioOff(radio));
  EXPECT_EQ(radio.GetMode(&mode), 0);
  EXPECT_EQ(mode, BluetoothRadioMode::kOff);
  requests = radio.Requests();
  // The record reads: 0 the off set, 1 the tray check, 2 the mode read, 3 the connectable set made
  // by switching on; later entries come from switching off.
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests[3].kind, Kind::kSetMode);
  EXPECT_EQ(requests[3].mode, BluetoothRadioMode::kConnectable);
}

TEST(BluetoothRadio, SwitchingOnFollowsTheTrayWindowOrTheRadioMode) {
  struct Case {
    const char* label;
    ScriptedRadio radio;
    bool on;
    bool switchedOn;
    const char* failure;
    const char* calls;
  };
  // Builds a configured ScriptedRadio from a setup lambda, so each row can hold it by value in
  // aggregate initialisation.
  auto make = [](auto setup) {
    ScriptedRadio r;
    setup(r);
    return r;
  };
  // In the last row the tray's refusal passes its 0 answer into the failure text, so "cannot set
  // Bluetooth: 0" comes from onAnswer left at 0.
  const Case cases[] = {
      {"mode already connectable", make([](ScriptedRadio& r) { r.mode = BluetoothRadioMode::kConnectable; }),
       true, false, "", "tray? get "},
      {"mode discoverable", make([](ScriptedRadio& r) { r.mode = BluetoothRadioMode::kDiscoverable; }),
       true, false, "", "tray? get "},
      {"mode off, set connectable", make([](ScriptedRadio&) {}), true, true, "",
       "tray? get set-on "},
      {"mode cannot be read", make([](ScriptedRadio& r) { r.getError = 5; }), false, false,
       "cannot get Bluetooth: 5", "tray? get "},
      {"mode cannot be set", make([](ScriptedRadio& r) { r.setError = 7; }), false, false,
       "cannot set Bluetooth: 7", "tray? get set-on "},
      {"tray stack already on",
       make([](ScriptedRadio& r) {
         r.tray = true;
         r.stackStatus = 5;
       }),
       true, false, "", "tray? WIDCOMM_WM_GETSTACKSTATUS "},
      {"tray stack off, switched on",
       make([](ScriptedRadio& r) {
         r.tray = true;
         r.stackStatus = 4;
         r.onAnswer = 1;
       }),
       true, true, "", "tray? WIDCOMM_WM_GETSTACKSTATUS WIDCOMM_WM_BTRADIO_ON "},
      {"tray refuses to switch on",
       make([](ScriptedRadio& r) {
         r.tray = true;
         r.stackStatus = 1;
       }),
       false, false, "cannot set Bluetooth: 0",
       "tray? WIDCOMM_WM_GETSTACKSTATUS WIDCOMM_WM_BTRADIO_ON "},
  };
  for (const Case& c : cases) {
    // Copied because the rows are const and each call appends to calls.
    ScriptedRadio radio = c.radio;
    const BluetoothSwitchResult r = SwitchBluetoothRadioOn(radio);
    EXPECT_EQ(r.on, c.on) << c.label;
    EXPECT_EQ(r.switchedOn, c.switchedOn) << c.label;
    EXPECT_EQ(r.failure, c.failure) << c.label;
    EXPECT_EQ(radio.calls, c.calls) << c.label;
  }
}

TEST(BluetoothRadio, SwitchingOffTriesTheTrayThenTheRadioMode) {
  struct Case {
    const char* label;
    bool tray;
    intptr_t offAnswer;
    BluetoothRadioMode mode;
    int getError;
    int setError;
    bool done;
    const char* calls;
  };
  // With a tray, an answer of 1 ends the switch. An answer of 0 falls through to reading and
  // setting the mode, just as when there is no tray.
  const Case cases[] = {
      {"tray switches off", true, 1, BluetoothRadioMode::kConnectable, 0, 0, true,
       "tray? WIDCOMM_WM_BTRADIO_OFF "},
      {"tray answers 0, mode set off", true, 0, BluetoothRadioMode::kConnectable, 0, 0, true,
       "tray? WIDCOMM_WM_BTRADIO_OFF get set-off "},
      {"no tray, already off", false, 0, BluetoothRadioMode::kOff, 0, 0, true, "tray? get "},
      {"no tray, set off", false, 0, BluetoothRadioMode::kDiscoverable, 0, 0, true,
       "tray? get set-off "},
      {"mode cannot be read", false, 0, BluetoothRadioMode::kConnectable, 3, 0, false,
       "tray? get "},
      {"mode cannot be set", false, 0, BluetoothRadioMode::kConnectable, 0, 3, false,
       "tray? get set-off "},
  };
  for (const Case& c : cases) {
    // A fresh radio per row, configured field by field, keeps one row's call log out of the next.
    ScriptedRadio radio;
    radio.tray = c.tray;
    radio.offAnswer = c.offAnswer;
    radio.mode = c.mode;
    radio.getError = c.getError;
    radio.setError = c.setError;
    EXPECT_EQ(SwitchBluetoothRadioOff(radio), c.done) << c.label;
    EXPECT_EQ(radio.calls, c.calls) << c.label;
  }
}

TEST(BluetoothRadio, TheCurrentRadioIsTheRfkillDeviceUnlessOneIsInstalled) {
  // With nothing installed, the current radio is the system one, an rfkill radio on /dev/rfkill.
  EXPECT_EQ(&CurrentBluetoothRadio(), &SystemBluetoothRadio());
  const auto* system = dynamic_cast<RfkillBluetoothRadio*>(&SystemBluetoothRadio());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->DevicePath(), "/dev/rfkill");
  ScriptedRadio scripted;
  SetBluetoothRadio(&scripted);
  EXPECT_EQ(&CurrentBluetoothRadio(), &scripted);
  SetBluetoothRadio(&StandInRadio());
  EXPECT_EQ(&CurrentBluetoothRadio(), &StandInRadio());
  // Installing nullptr restores the system radio, so the scripted radio, which dies with this
  // test, is not left installed.
  SetBluetoothRadio(nullptr);
  EXPECT_EQ(&CurrentBluetoothRadio(), &SystemBluetoothRadio());
  // Pins the tray window class name constant.
  EXPECT_STREQ(kBluetoothTrayWindowClass, "WCE_BTTRAY");
}

}  // namespace bluetooth_radio_test
