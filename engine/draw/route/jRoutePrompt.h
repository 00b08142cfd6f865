// The spoken prompts along the route line: which word names a manoeuvre, and which words a
// distance to it calls for. jRouteLine::UpdatePrompt (jRoutePrompt.cpp) chooses them on every
// guidance step and hands them to the context's named-event hook.
#pragma once

#include <cstdint>

// A change of bearing of more than this (degrees, either way) at a point is a manoeuvre.
inline constexpr int kPromptBendDeg = 5;
// Up to this turn (degrees, either way) the manoeuvre is "keep", beyond it a turn.
inline constexpr int kPromptKeepLimitDeg = 30;

// The word of a manoeuvre code: "Finish", "Left", "Right", "KeepLeft" or "KeepRight".
const char16_t* ManeuverWord(int code);

// What to say at distanceM (metres) from the manoeuvre in promptState: the distance word (null
// for none), whether the manoeuvre word follows, and the new state. Nothing said keeps the state.
struct jPromptChoice {
  const char16_t* distanceWord = nullptr;
  bool sayManeuver = false;
  uint16_t newState = 0;
};
jPromptChoice ChoosePrompt(uint16_t promptState, int32_t distanceM);
