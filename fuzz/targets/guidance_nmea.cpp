// NMEA fed through the guidance step: a small road map open in a GPS context, a route planned
// from A to D, and every sentence the bytes hold (collected in pieces of changing size) parsed
// into the fix record and taken by the guidance step one second apart on a fake clock, as the
// processing thread takes each fix.
#include <algorithm>
#include <iterator>

#include "engine/draw/route/jRouteLine.h"
#include "engine/gps/nmea/jNmeaAssembler.h"
#include "engine/gps/nmea/jNmeaParser.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzMaps.h"
#include "tests/support/contexts/DrawContextMaps.h"
#include "tests/support/contexts/GpsTestContext.h"
#include "tests/support/program/TempFolder.h"

namespace {

constexpr uint32_t kFixIntervalMs = 1000;

class GuidingSink final : public jNmeaSentenceSink {
 public:
  GuidingSink(testsupport::GpsTestContext& context, testsupport::SharedFakeClock& clock)
      : m_context(context), m_clock(clock) {}
  void OnSentence(std::string_view sentence) override {
    if (ParseSentence(sentence, m_context.FixRecord(), m_clock.TickCountMs()) == 1) {
      m_context.GuidanceStep();
      m_clock.Advance(kFixIntervalMs);
    }
  }

 private:
  testsupport::GpsTestContext& m_context;
  testsupport::SharedFakeClock& m_clock;
};

jGeoPoint GeoOf(const jUpdatableChart& chart, jPoint point) {
  jGeoPoint geo;
  chart.Projection()->Inverse(jPointD{static_cast<double>(point.x), static_cast<double>(point.y)},
                              geo.latitude, geo.longitude);
  return geo;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testsupport::QuietDebugOutput quiet;
  testsupport::TempFolder folder;
  testsupport::SharedFakeClock clock{100000};
  testsupport::GpsTestContext context{nullptr, &clock};
  context.SetViewSize(240, 320);
  const testsupport::RoadMapBuilder map = fuzz::LoopRoadMap();
  jUpdatableChart* chart =
      testsupport::OpenRoutableMap(context, folder.File(u"roads.dcm"), map.Chart());
  if (chart == nullptr) return 0;
  context.SetStart(GeoOf(*chart, map.At('A')), kNoHeadingDeg);
  context.SetFinish(GeoOf(*chart, map.At('D')));
  context.CalcRoute(0);

  GuidingSink sink(context, clock);
  jNmeaAssembler assembler;
  static constexpr size_t kPieces[] = {1, 7, 64, 3, 1024};
  size_t done = 0;
  for (size_t i = 0; done < size; ++i) {
    const size_t piece = std::min(kPieces[i % std::size(kPieces)], size - done);
    assembler.Feed(data + done, piece, sink);
    done += piece;
  }
  return 0;
}
