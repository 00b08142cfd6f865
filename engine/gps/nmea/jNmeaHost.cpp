/*
 * Defaults for a host without surroundings: the platform tick count and a real sleep. Reading the
 * port, offering sentences, setting the clock and reporting silence do nothing.
 */
#include "engine/gps/nmea/jNmeaHost.h"

#include <chrono>
#include <thread>

#include "platform/Clock.h"

uint32_t jNmeaHost::TickMs() { return platform::TickCountMs(); }

int jNmeaHost::ReadPort(uint8_t*, int) { return 0; }

void jNmeaHost::OnGpsSilence(uint32_t, uint32_t) {}

void jNmeaHost::SetSystemClock(int32_t, int32_t) {}

int jNmeaHost::OfferSentence(std::string_view) { return 0; }

void jNmeaHost::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
