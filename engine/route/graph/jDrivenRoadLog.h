// The log of roads driven during the last hour, which the traffic reports use: one entry per
// road entered, newest first, and running sums of the metres driven, weighted by the roads'
// speeds and by the speeds achieved on them.
#pragma once

#include <cstdint>

class jRouter;

// One road driven: the tick (seconds) it was entered and left (0 while on it), and the road
// reference, negative when travelled from its first point to its last.
struct jDrivenRoad {
  uint32_t enteredS = 0;
  uint32_t leftS = 0;
  int32_t road = 0;
};

class jDrivenRoadLog {
 public:
  // Entries older than this are dropped as new ones arrive.
  static constexpr uint32_t kKeepSeconds = 3600;

  jDrivenRoadLog() = default;
  ~jDrivenRoadLog() { Clear(); }
  jDrivenRoadLog(const jDrivenRoadLog&) = delete;
  jDrivenRoadLog& operator=(const jDrivenRoadLog&) = delete;

  // Records the move from road a into road b at tick nowS (seconds). metresPerUnit turns the
  // graph's road lengths into metres.
  // checkOnly: a and b are path references (negative = travelled from the first point to the
  // last); when a's arrival point is not b's departure point the newest entry's road is cleared,
  // else the move is logged; 0 either way.
  // Otherwise a and b are road indices and their shared end point gives the directions: 255 when
  // b is taken forwards, 1 when backwards; roads that share both ends give 0. Roads that share no
  // point are joined through one road of the graph open in that sense (the two moves logged in
  // turn, the second's result returned), or give 0. Equal or zero references give 0.
  // The caller holds the context's position-log lock and LockRoute.
  int Log(const jRouter& router, int32_t a, int32_t b, bool checkOnly, uint32_t nowS,
          double metresPerUnit);

  void Clear();
  int16_t Count() const { return m_count; }
  const jDrivenRoad* Entries() const { return m_entries; }

  double metresDriven = 0.0;
  double speedWeighted = 0.0;     // metres x road speed (m/s)
  double achievedWeighted = 0.0;  // metres x achieved speed (m/s), capped at the road speed

 private:
  int LogPlain(const jRouter& router, uint32_t a, uint32_t b, uint32_t nowS, double metresPerUnit,
               bool allowDetour);
  // Logs a move: forwardA/forwardB are references with positive = travelled from the first
  // point to the last.
  void Append(const jRouter& router, int32_t forwardA, int32_t forwardB, uint32_t nowS,
              double metresPerUnit);

  jDrivenRoad* m_entries = nullptr;  // engine block
  int16_t m_count = 0;
};
