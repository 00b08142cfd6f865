// The zoom buttons' auto-repeat: a press arms the button's timer at 750 ms; its first tick
// switches to 100 ms (or stops, when the stylus has left the button), and every tick counts one
// step and previews the zoom. The scale itself changes once, at release, by 0.9^n (in) or
// (10/9)^n (out), n being the counted steps.
#pragma once

#include <cstdint>

namespace shell {

inline constexpr uint32_t kZoomFirstRepeatMs = 750;
inline constexpr uint32_t kZoomRepeatMs = 100;

class ZoomRepeat {
 public:
  // What a tick asks of the view's timer.
  enum class Tick : uint8_t { Stop, Rearm, Keep };

  // A press on zoom button id (32777 in, 32778 out); the caller arms id at kZoomFirstRepeatMs.
  void Start(uint32_t id) {
    m_id = id;
    m_count = 0;
  }
  // One timer tick. The first kills the 750 ms timer and re-arms it at kZoomRepeatMs, unless
  // the stylus has left the button (then the repeat stops: id and count 0).
  Tick OnTick(bool moved) {
    ++m_count;
    if (m_count != 1) return Tick::Keep;
    if (moved) {
      Stop();
      return Tick::Stop;
    }
    return Tick::Rearm;
  }
  // The preview's factor for the steps counted: (10/9)^n in, 0.9^n out.
  double PreviewFactor() const;
  // The scale after the steps counted: scale x 0.9^n in, x (10/9)^n out.
  double ReleasedScale(double scale) const;
  // A refused preview takes its step back.
  void TakeBack() {
    if (m_count > 0) --m_count;
  }
  void Stop() {
    m_id = 0;
    m_count = 0;
  }
  void ResetCount() { m_count = 0; }

  uint32_t TimerId() const { return m_id; }
  uint32_t Count() const { return m_count; }
  bool Running() const { return m_id != 0; }

 private:
  uint32_t m_id = 0;
  uint32_t m_count = 0;
};

}  // namespace shell
